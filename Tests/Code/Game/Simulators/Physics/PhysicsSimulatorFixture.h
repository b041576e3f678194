#pragma once

#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Common/Shared/Random.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/DamageTypeDefinition.h"
#include "Game/Definitions/LiquidComponentDefinition.h"
#include "Game/Definitions/LiquidDefinition.h"
#include "Game/Entities/LiquidComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Physics/PhysicalObject.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"
#include "Support/TestLevelWorld.h"

#include <memory>
#include <string>

namespace vek::test
{
	// A 20 × 15 tile level with the physics simulator, its stand-ins, a
	// recording log and a seeded generator; the liquids "ps_water" and
	// "ps_still" and the damage types "ps_vanish" (skips the death animation)
	// and "ps_plain" are in the program's tables.
	class PhysicsSimulatorTest : public GameComponentTypesFixture
	{
	protected:
		static void SetUpTestSuite()
		{
			GameComponentTypesFixture::SetUpTestSuite();
			static const bool loaded = [] {
				EXPECT_EQ(LoadTableFromText(DefinitionTable<LiquidDefinition>::Instance(),
							  "<LiquidDefinitions>"
							  "<Liquid Name=\"ps_water\"><EnterEffect>ps_splash_in</EnterEffect>"
							  "<ExitEffect>ps_splash_out</ExitEffect><ExitImpulse>-300</ExitImpulse>"
							  "<SurfaceOffset>10</SurfaceOffset></Liquid>"
							  "<Liquid Name=\"ps_still\"/>"
							  "</LiquidDefinitions>"),
					std::vector<std::string>{});
				EXPECT_EQ(LoadTableFromText(DefinitionTable<DamageTypeDefinition>::Instance(),
							  "<DamageTypes><DamageType Name=\"ps_vanish\"><SkipDeathAnimation>true"
							  "</SkipDeathAnimation></DamageType><DamageType Name=\"ps_plain\"/></DamageTypes>"),
					std::vector<std::string>{});
				return true;
			}();
			(void)loaded;
		}

		PhysicsSimulatorTest() : random_(4711) { SetGlobalRandom(&random_); }
		~PhysicsSimulatorTest() override { SetGlobalRandom(before_); }

		// 40 × 40 around the position.
		static constexpr fpRect Box{-20.0f, -20.0f, 40.0f, 40.0f};

		// A body entity type of the category, colliding with collideWith.
		EntityDefinition& Mover(const std::string& name, uint32_t category, uint32_t collideWith,
			const fpRect& bounds = Box,
			std::shared_ptr<PhysicsComponentDefinition>* out = nullptr)
		{
			auto body = TestLevelWorld::Body(category, collideWith, bounds);
			if (out)
				*out = body;
			return level.Define(name, {{PhysicsComponent::ComponentTypeIndex, body}});
		}

		// A liquid over the rectangle (world units) of the liquid type.
		Entity& Liquid(const fpRect& area, const char* type = "ps_water")
		{
			auto body = TestLevelWorld::Body(CollisionType::Liquid, 0, {0.0f, 0.0f, area.width, area.height});
			body->disableUpdate = true;
			auto liquid = std::make_shared<LiquidComponentDefinition>();
			liquid->type = InternString(type);
			EntityDefinition& definition = level.Define(std::string("liquid_") + type,
				{{PhysicsComponent::ComponentTypeIndex, body}, {LiquidComponent::ComponentTypeIndex, liquid}});
			return level.Spawn(definition, {area.x, area.y});
		}

		static PhysicsComponent& Of(const Entity& entity) { return TestLevelWorld::PhysicsOf(entity); }

		Random* before_ = GetGlobalRandom();
		Random random_;
		LogCapture log;
		TestLevelWorld level;
	};
}
