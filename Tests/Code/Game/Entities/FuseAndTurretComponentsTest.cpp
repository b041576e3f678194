#include "Game/Entities/FuseComponent.h"
#include "Game/Entities/TurretComponent.h"

#include "ComponentData.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using test::Bytes;
		using test::DataOf;
		using test::LoadInto;

		using FuseAndTurretComponentsTest = test::ComponentDataFixture;

		TEST_F(FuseAndTurretComponentsTest, ANewFuseWaitsOneRumbleCooldownAndALoadLeavesThatTimerAlone)
		{
			const FuseComponent& given =
				*Spawn(Define("<Entity><Fuse><ShakeRumble Cooldown=\"2.5\">quake_a</ShakeRumble></Fuse></Entity>"))
					 .GetComponentIfPresent<FuseComponent>();
			EXPECT_EQ(given.rumbleTimer, 2.5f);
			EXPECT_NE(given.visualEffect, nullptr);
			FuseComponent& plain = *Spawn(Define("<Entity><Fuse/></Entity>")).GetComponentIfPresent<FuseComponent>();
			EXPECT_EQ(plain.rumbleTimer, 1.0f);

			FuseComponent lit;
			lit.triggered = true;
			lit.fuseTimer = 1.5f;
			lit.rumbleTimer = 0.25f;
			const Bytes data = DataOf(lit, 2);
			EXPECT_TRUE(test::SameBytes(data, Bytes{0x01, 0x00, 0x00, 0xC0, 0x3F}));
			plain.rumbleTimer = 0.75f;
			ASSERT_EQ(LoadInto(plain, data), "");
			EXPECT_TRUE(plain.triggered);
			EXPECT_EQ(plain.fuseTimer, 1.5f);
			EXPECT_EQ(plain.rumbleTimer, 0.75f);
			EXPECT_EQ(LoadInto(plain, Bytes{0x02, 0x00, 0x00, 0xC0, 0x3F}), "Invalid bool value");
			EXPECT_EQ(LoadInto(plain, Bytes{0x01, 0x00, 0x00, 0xC0}), "Unexpected end of stream");
		}

		TEST_F(FuseAndTurretComponentsTest, APlacedTurretFollowsItsPropertyElseItsDefinitionAndASpawnedOneIsOn)
		{
			struct Case
			{
				bool startActive;
				const char* property;
				bool active;
			};
			const Case cases[] = {
				{true, nullptr, true},
				{false, nullptr, false},
				{true, "false", false},
				{false, "true", true},
			};
			const EntityDefinition& on = Define("<Entity><Turret><StartActive>true</StartActive></Turret></Entity>");
			const EntityDefinition& off = Define("<Entity><Turret><StartActive>false</StartActive></Turret></Entity>");
			for (const Case& c : cases)
			{
				PropertyMap properties;
				if (c.property)
					properties.Set("TurretStartsActive", c.property);
				const TurretComponent& turret =
					*SpawnPlaced(c.startActive ? on : off, properties).GetComponentIfPresent<TurretComponent>();
				EXPECT_EQ(turret.active, c.active) << c.startActive << " " << (c.property ? c.property : "-");
			}

			const TurretComponent& spawned = *Spawn(off).GetComponentIfPresent<TurretComponent>();
			EXPECT_TRUE(spawned.active);
			EXPECT_NE(spawned.actor, nullptr);
			EXPECT_NE(spawned.attack, nullptr);
			EXPECT_NE(spawned.rigidCharacter, nullptr);
		}

		TEST(TurretComponentDataTest, ATurretSavedOffLoadsOffWithItsTargetAndAimAsTheyWere)
		{
			TurretComponent saved;
			saved.active = false;
			saved.target = 40;
			saved.aimAngle = 1.0f;
			const Bytes data = DataOf(saved, 1);
			EXPECT_TRUE(test::SameBytes(data, Bytes{0x00}));

			TurretComponent restored;
			restored.target = 9;
			restored.aimAngle = 0.5f;
			ASSERT_EQ(LoadInto(restored, data), "");
			EXPECT_FALSE(restored.active);
			EXPECT_EQ(restored.target, 9u);
			EXPECT_EQ(restored.aimAngle, 0.5f);
			EXPECT_EQ(LoadInto(restored, Bytes{0x02}), "Invalid bool value");
			EXPECT_EQ(LoadInto(restored, Bytes{}), "Unexpected end of stream");
		}
	}
}
