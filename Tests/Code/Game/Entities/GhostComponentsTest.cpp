#include "Game/Entities/GhostComponent.h"
#include "Game/Entities/PossessComponent.h"
#include "Game/Entities/RoamingComponent.h"

#include "Common/Shared/GeometryTools.h"
#include "Common/Shared/Random.h"
#include "ComponentData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vek
{
	namespace
	{
		using test::Bytes;
		using test::DataOf;
		using test::LoadInto;

		constexpr float Infinity = std::numeric_limits<float>::infinity();

		// Ghosts draw their heading from the program-wide generator.
		class GhostComponentsTest : public test::ComponentDataFixture
		{
		protected:
			GhostComponentsTest() : before_(GetGlobalRandom()) { SetGlobalRandom(&random_); }
			~GhostComponentsTest() override { SetGlobalRandom(before_); }

			Random random_{777};

		private:
			Random* before_;
		};

		TEST_F(GhostComponentsTest, HeadingsAreTheNextDrawsBelowAFullTurnAndRepeatWithTheSameSeed)
		{
			const EntityDefinition& kind = Define("<Entity><Ghost/></Entity>");
			std::vector<float> first;
			for (int i = 0; i < 3; ++i)
				first.push_back(Spawn(kind).GetComponentIfPresent<GhostComponent>()->heading);
			Random expected(777);
			for (const float heading : first)
			{
				EXPECT_GE(heading, 0.0f);
				EXPECT_LT(heading, TwoPi);
				EXPECT_EQ(heading, expected.NextUnit() * TwoPi);
			}

			random_.Seed(777);
			for (const float heading : first)
				EXPECT_EQ(Spawn(kind).GetComponentIfPresent<GhostComponent>()->heading, heading);

			// This state makes the next unit draw exactly 1: a full turn is 0.
			Random top(0xFFFF0000u, 0xFFFF0000u);
			SetGlobalRandom(&top);
			EXPECT_EQ(GhostComponent::DrawHeading(), 0.0f);
			SetGlobalRandom(nullptr);
			EXPECT_EQ(GhostComponent::DrawHeading(), 0.0f);
		}

		TEST_F(GhostComponentsTest, AReloadedGhostKeepsItsInfiniteCentreAndStartsWithoutVelocitySamples)
		{
			GhostComponent& ghost = *Spawn(Define("<Entity><Ghost/></Entity>")).GetComponentIfPresent<GhostComponent>();
			EXPECT_NE(ghost.physics, nullptr);
			EXPECT_EQ(ghost.moveTarget, (fpVector2{Infinity, Infinity}));
			EXPECT_EQ(ghost.speedFactor, 1.0f);
			EXPECT_EQ(ghost.targetSpeedFactor, 1.0f);
			EXPECT_EQ(ghost.roamScale, 1.0f);
			ghost.roamCenter = {Infinity, -Infinity};
			ghost.moveTarget = {120.0f, -240.0f};
			ghost.possessTimer = 2.5f;
			ghost.possessTarget = 300;
			ghost.possessState = 2;
			ghost.turnRate = 1.0f;
			ghost.velocitySamples[3] = {5.0f, -5.0f};
			ghost.sampleIndex = 4;

			const Reloaded reloaded = Reload(2);
			ASSERT_EQ(reloaded.error, "");
			const GhostComponent& restored = *reloaded.Get<GhostComponent>(ghost.GetEntityId());
			EXPECT_TRUE(test::SameBytes(DataOf(restored), DataOf(ghost)));
			EXPECT_EQ(restored.roamCenter.x, Infinity);
			EXPECT_EQ(restored.roamCenter.y, -Infinity);
			EXPECT_EQ(restored.heading, ghost.heading);
			EXPECT_EQ(restored.possessTarget, 300u);
			EXPECT_EQ(restored.possessState, 2);
			EXPECT_EQ(restored.turnRate, 0.0f);
			for (const fpVector2& sample : restored.velocitySamples)
				EXPECT_EQ(sample, (fpVector2{0.0f, 0.0f}));
			EXPECT_EQ(restored.sampleIndex, 0);
		}

		TEST(GhostComponentDataTest, TheRecordHoldsFourteenFieldsAndOnlyTheThreePossessionStates)
		{
			GhostComponent ghost;
			ghost.possessTarget = 200;
			const Bytes data = DataOf(ghost);
			// 16 bytes of vectors, ten floats, a two-byte varint, a one-byte state.
			ASSERT_EQ(data.size(), 16u + 40u + 2u + 1u);
			EXPECT_TRUE(test::SameBytes(Bytes(data.begin(), data.begin() + 8),
				Bytes{0x00, 0x00, 0x80, 0x7F, 0x00, 0x00, 0x80, 0x7F}));

			struct Case
			{
				int32_t state;
				const char* error;
			};
			const Case cases[] = {{0, ""}, {1, ""}, {2, ""}, {3, "Invalid enum value."}, {-1, "Invalid enum value."}};
			for (const Case& c : cases)
			{
				GhostComponent saved;
				saved.possessState = c.state;
				GhostComponent restored;
				EXPECT_EQ(LoadInto(restored, DataOf(saved)), c.error) << c.state;
				if (*c.error == '\0')
				{
					EXPECT_EQ(restored.possessState, c.state);
				}
			}
			GhostComponent restored;
			EXPECT_EQ(LoadInto(restored, Bytes(data.begin(), data.end() - 1)), "Unexpected end of stream");
		}

		TEST_F(GhostComponentsTest, APossessableObjectReadsItsRoamAreaAndAlarmAndSavesThemInItsOwnOrder)
		{
			const EntityDefinition& kind = Define("<Entity><Possess/></Entity>");
			const PossessComponent& bare = *SpawnPlaced(kind, {}).GetComponentIfPresent<PossessComponent>();
			EXPECT_EQ(bare.roamAreaOffset, (fpVector2{0.0f, 0.0f}));
			EXPECT_EQ(bare.roamAreaScale, 1.0f);
			EXPECT_FALSE(bare.permanentAlarm);

			PropertyMap properties;
			properties.Set("RoamAreaOffset", fpVector2{1.0f, -2.0f});
			properties.Set("RoamAreaScale", 0.5f);
			properties.Set("PermanentAlarm", "true");
			PossessComponent& placed = *SpawnPlaced(kind, properties).GetComponentIfPresent<PossessComponent>();
			EXPECT_EQ(placed.roamAreaOffset, (fpVector2{1.0f, -2.0f}));
			EXPECT_EQ(placed.roamAreaScale, 0.5f);
			EXPECT_TRUE(placed.permanentAlarm);
			// A missing alarm property clears the flag rather than keeping it.
			placed.ApplyProperties(PropertyMap());
			EXPECT_FALSE(placed.permanentAlarm);

			PossessComponent object;
			object.permanentAlarm = true;
			object.ghost = 5;
			object.roamAreaOffset = {1.0f, -2.0f};
			const Bytes data = DataOf(object, 1);
			EXPECT_TRUE(test::SameBytes(data, Bytes{0x00, 0x01, 0x05, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0,
													  0x00, 0x00, 0x80, 0x3F}));
			PossessComponent restored;
			ASSERT_EQ(LoadInto(restored, data), "");
			EXPECT_TRUE(test::SameBytes(DataOf(restored), data));
			Bytes badFlag = data;
			badFlag[0] = 0x02;
			EXPECT_EQ(LoadInto(restored, badFlag), "Invalid bool value");
			EXPECT_EQ(LoadInto(restored, Bytes(data.begin(), data.end() - 1)), "Unexpected end of stream");
		}

		TEST_F(GhostComponentsTest, RoamingStopsOnlyWhenALevelSaysSoAndItsRecordIsNineBytes)
		{
			const EntityDefinition& kind = Define("<Entity><Roaming/></Entity>");
			PropertyMap off;
			off.Set("EnableRoaming", "false");
			const RoamingComponent& stopped = *SpawnPlaced(kind, off).GetComponentIfPresent<RoamingComponent>();
			const RoamingComponent& roaming = *SpawnPlaced(kind, {}).GetComponentIfPresent<RoamingComponent>();
			EXPECT_FALSE(stopped.enableRoaming);
			EXPECT_TRUE(roaming.enableRoaming);
			EXPECT_NE(roaming.movement, nullptr);
			EXPECT_NE(roaming.physics, nullptr);

			RoamingComponent walker;
			walker.roamOrigin = 2.0f;
			walker.roamTimer = 0.5f;
			const Bytes data = DataOf(walker, 2);
			EXPECT_TRUE(test::SameBytes(data, Bytes{0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x3F, 0x01}));
			RoamingComponent restored;
			restored.enableRoaming = false;
			ASSERT_EQ(LoadInto(restored, data), "");
			EXPECT_TRUE(test::SameBytes(DataOf(restored), data));
			EXPECT_EQ(LoadInto(restored, Bytes(data.begin(), data.end() - 1)), "Unexpected end of stream");
		}
	}
}
