#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/Entities/GameComponentTypes.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerComponent.h"

#include "Common/EntitySystem/EntityDefinition.h"
#include "GameComponentTypesFixture.h"
#include "Support/EntitySpawner.h"

#include <gtest/gtest.h>

namespace vek
{
	class GameComponentTypesTest : public test::GameComponentTypesFixture
	{
	};

	TEST_F(GameComponentTypesTest, TheProgramsListNumbersItsSixtySixTypes)
	{
		EXPECT_EQ(ECComponentType::GetTypeCount(), 66);
		struct Case
		{
			const char* name;
			int32_t index;
		} cases[] = {
			{"Entity", 0},
			{"ActorComponent", 22},
			{"AnimationComponent", 1},
			{"PhysicsComponent", 50},
			{"PlayerComponent", 52},
			{"WispMovementComponent", 65},
		};
		for (const Case& c : cases)
		{
			EXPECT_EQ(ECComponentType::FindIndex(c.name), c.index) << c.name;
			EXPECT_STREQ(ECComponentType::GetType(c.index).name.c_str(), c.name);
		}
		EXPECT_EQ(Entity::ComponentTypeIndex, 0);
		EXPECT_EQ(ActorComponent::ComponentTypeIndex, 22);
		EXPECT_EQ(PhysicsComponent::ComponentTypeIndex, 50);

		EXPECT_TRUE(ECComponentType::GetType(0).dependencies.empty());
		for (int32_t i = 1; i < 66; ++i)
		{
			ASSERT_FALSE(ECComponentType::GetType(i).dependencies.empty()) << i;
			EXPECT_EQ(ECComponentType::GetType(i).dependencies[0], 0) << i;
		}
		EXPECT_EQ(ECComponentType::GetType(PlayerComponent::ComponentTypeIndex).dependencies,
			(std::vector<int32_t>{0, 41, 53, 2, 29, 38, 50, 55}));

		// Record makers where the list gives records; finders for three types.
		EXPECT_TRUE(ECComponentType::GetType(50).HasDefinition());
		EXPECT_FALSE(ECComponentType::GetType(52).HasDefinition());
		EXPECT_FALSE(ECComponentType::GetType(36).HasDefinition());
		int32_t finders = 0;
		for (int32_t i = 0; i < 66; ++i)
			finders += ECComponentType::GetType(i).findDefinition != nullptr;
		EXPECT_EQ(finders, 3);
		EXPECT_EQ(CombineComponent::DataVersion, 1u);
	}

	TEST_F(GameComponentTypesTest, ComponentsReachTheirSiblingsThroughTheirEntity)
	{
		EntitySystem system;
		test::EntitySpawner spawner(system);
		EntityDefinition definition;
		for (const int32_t type : {PhysicsComponent::ComponentTypeIndex, HealthComponent::ComponentTypeIndex})
		{
			definition.records.push_back({type, ECComponentType::GetType(type).MakeDefinition(nullptr)});
			definition.components.Set(type);
		}
		definition.components.Set(0);
		Entity& entity = spawner.Spawn(definition);
		HealthComponent* health = entity.GetComponentIfPresent<HealthComponent>();
		ASSERT_NE(health, nullptr);
		EXPECT_EQ(health->GetSiblingComponent<PhysicsComponent>(), system.GetComponent<PhysicsComponent>(entity.id));
		EXPECT_EQ(health->GetSiblingComponent<ActorComponent>(), nullptr);
		EXPECT_NE(health->definition, nullptr);
		std::string failure;
		EXPECT_TRUE(system.CheckConsistency(&failure)) << failure;
	}
}
