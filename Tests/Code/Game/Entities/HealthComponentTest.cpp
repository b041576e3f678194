/*
 * Creates health components from XML definitions, adds them again and passes them through saved
 * bytes. The fixture test spawns an entity and compares its fields before and after AddAgain. The
 * plain tests need no entity: DataOf turns a component into bytes for a save kind, and LoadInto
 * reads them back, returning an empty string on success or the error text.
 */
#include "Game/Entities/HealthComponent.h"

#include "ComponentData.h"
#include "Game/Entities/PhysicsComponent.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using test::Bytes;
		using test::DataOf;
		using test::LoadInto;

		using HealthComponentTest = test::ComponentDataFixture;

		TEST_F(HealthComponentTest, CreationAndAddingAgainStartFromTheDefinition)
		{
			Entity& entity =
				Spawn(Define("<Entity><Physics/><Health><Health>50</Health><Armor>iron</Armor></Health></Entity>"));
			HealthComponent& health = *entity.GetComponentIfPresent<HealthComponent>();
			EXPECT_EQ(health.health, 50.0f);
			EXPECT_EQ(health.armor, InternString("iron"));
			EXPECT_EQ(health.physics, entity.GetComponentIfPresent<PhysicsComponent>()) << "its dependency";
			ASSERT_NE(health.physics, nullptr);

			health.health = 3.0f;
			health.armor = InternString("none");
			// Unlike health and armor, the hit count survives being added again.
			health.hitCount = 9;
			HealthComponent& again = AddAgain<HealthComponent>(entity);
			EXPECT_EQ(&again, &health);
			EXPECT_EQ(health.health, 50.0f);
			EXPECT_EQ(health.armor, InternString("iron"));
			EXPECT_EQ(health.hitCount, 9);
		}

		TEST(HealthComponentDataTest, RecordWithoutNamesIsTwentyNineBytes)
		{
			HealthComponent health;
			health.health = 1.0f;
			health.lastAttacker = 300;
			health.lastHitPoke = true;
			health.hitCount = -2;
			// The attacker id is a varint: 300 is 2 * 128 + 44, so it is stored as 0xAC 0x02 and
			// the record grows to 30 bytes. An id of 0 takes one byte, which gives the 29 below.
			EXPECT_TRUE(test::SameBytes(DataOf(health, 1),
				Bytes{0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x00, 0xAC, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
					0x00, 0x00, 0x01, 0xFE, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
			health.lastAttacker = 0;
			EXPECT_EQ(DataOf(health, 2).size(), 29u);
			// Save kind 0 stores nothing for health.
			EXPECT_TRUE(DataOf(health, 0).empty());
		}

		TEST(HealthComponentDataTest, BarAndEnvironmentTimerAreNotInTheRecord)
		{
			HealthComponent saved;
			saved.health = 20.0f;
			saved.barHold = 1.0f;
			saved.lastDamageType = InternString("fire");
			HealthComponent restored;
			// These differ from both the defaults and the saved values, so a load that touched
			// them would show.
			restored.barHold = 0.5f;
			restored.barOpacity = 0.25f;
			restored.environmentDamageTimer = 2.0f;
			ASSERT_EQ(LoadInto(restored, DataOf(saved, 2), 2), "");
			EXPECT_EQ(restored.health, 20.0f);
			EXPECT_EQ(restored.lastDamageType, InternString("fire"));
			EXPECT_EQ(restored.barHold, 0.5f);
			EXPECT_EQ(restored.barOpacity, 0.25f);
			EXPECT_EQ(restored.environmentDamageTimer, 2.0f);
		}

		TEST(HealthComponentDataTest, PokeByteAboveOneIsRefused)
		{
			HealthComponent saved;
			saved.lastAttacker = 5;
			Bytes bytes = DataOf(saved, 1);
			// health, invulnerableTime, a one-byte attacker and the direction
			// come before the poke byte.
			ASSERT_EQ(bytes[17], 0x00);
			// The offset is 4 + 4 + 1 + 8 = 17; an attacker id above 127 would shift it.
			bytes[17] = 0x02;
			HealthComponent target;
			EXPECT_EQ(LoadInto(target, bytes, 1), "Invalid bool value");
			EXPECT_EQ(target.lastAttacker, 5u) << "read before the error";
			EXPECT_EQ(LoadInto(target, Bytes(bytes.begin(), bytes.begin() + 17), 1), "Unexpected end of stream");
		}
	}
}
