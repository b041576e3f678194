#include "Game/Definitions/RoamingComponentDefinition.h"
#include "Game/Entities/RoamingComponent.h"
#include "MovementSimulatorFixture.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using test::MovementSimulatorTest;
		using test::TestLevelWorld;

		// A roamer around x 900 on the floor, 300 units each way, a pause of
		// exactly one second between walks.
		class MovementRoamingTest : public MovementSimulatorTest
		{
		protected:
			MovementRoamingTest()
			{
				tuning->roamDistance = 300.0f;
				tuning->roamIntervalMin = 1.0f;
				tuning->roamIntervalMax = 1.0f;
			}

			RoamingComponent& SpawnRoamer(float x)
			{
				auto body = TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, Bounds);
				EntityDefinition& type = level.Define("roamer", {{PhysicsComponent::ComponentTypeIndex, body},
																	{MovementComponent::ComponentTypeIndex, Walker()},
																	{RoamingComponent::ComponentTypeIndex, tuning}});
				return *level.Spawn(type, {x, FloorTop}).GetComponentIfPresent<RoamingComponent>();
			}

			// The targets of many walk choices made from x with the facing.
			std::vector<float> Targets(RoamingComponent& roaming, float x, float facing, int count)
			{
				std::vector<float> targets;
				for (int i = 0; i < count; ++i)
				{
					level.entity->SetPosition(*roaming.owner, {x, FloorTop});
					roaming.owner->direction = {facing, 0.0f};
					roaming.movement->movingToTarget = false;
					roaming.roamTimer = 0.0f;
					UpdateMovement();
					// A walk started: a new pause was drawn (a blocked one leaves 0).
					if (roaming.roamTimer > 0.0f)
						targets.push_back(roaming.movement->moveToTargetX);
				}
				return targets;
			}

			std::shared_ptr<RoamingComponentDefinition> tuning = std::make_shared<RoamingComponentDefinition>();
		};

		TEST_F(MovementRoamingTest, ArrivingSetsTheOriginAndTheFirstPause)
		{
			tuning->startAtRandomPosition = true;
			RoamingComponent& roaming = SpawnRoamer(900.0f);
			EXPECT_EQ(roaming.roamOrigin, 900.0f);
			EXPECT_EQ(roaming.roamTimer, 1.0f);
			EXPECT_GE(roaming.owner->position.x, 600.0f);
			EXPECT_LE(roaming.owner->position.x, 1200.0f);
		}

		// Without the system's generator (a tool, a test) a roamer still
		// starts, pauses and walks, taking the middle of every range.
		TEST_F(MovementRoamingTest, WithoutTheSystemsGeneratorEachDrawTakesTheMiddle)
		{
			tuning->roamIntervalMax = 3.0f;
			tuning->startAtRandomPosition = true;
			tuning->randomStartDirection = true;
			SetGlobalRandom(nullptr);
			RoamingComponent& roaming = SpawnRoamer(900.0f);
			EXPECT_EQ(roaming.owner->position.x, 900.0f);
			EXPECT_EQ(roaming.roamTimer, 2.0f);
			// Facing right, it turns round, to the middle of the left range.
			EXPECT_EQ(Targets(roaming, 900.0f, 1.0f, 1), std::vector<float>{750.0f});
		}

		TEST_F(MovementRoamingTest, ARightFacingActorTurnsNineTimesInTen)
		{
			RoamingComponent& roaming = SpawnRoamer(900.0f);
			const std::vector<float> targets = Targets(roaming, 900.0f, 1.0f, 1000);
			ASSERT_EQ(targets.size(), 1000u);
			const auto left = std::count_if(targets.begin(), targets.end(), [](float t) { return t <= 900.0f; });
			EXPECT_GT(left, 860);
			EXPECT_LT(left, 940);
			for (float t : targets)
			{
				EXPECT_GE(t, 600.0f);
				EXPECT_LE(t, 1200.0f);
			}
		}

		TEST_F(MovementRoamingTest, AtTheRightLimitTheRightRangeIsEmptyAndItWalksBackToTheOrigin)
		{
			RoamingComponent& roaming = SpawnRoamer(900.0f);
			const std::vector<float> targets = Targets(roaming, 1200.0f, -1.0f, 100);
			ASSERT_EQ(targets.size(), 100u);
			const auto home = std::count(targets.begin(), targets.end(), 900.0f);
			EXPECT_GT(home, 80);
			for (float t : targets)
				EXPECT_LE(t, 1200.0f);
		}

		TEST_F(MovementRoamingTest, ABlockedSweptAreaRetriesOnTheNextStep)
		{
			RoamingComponent& roaming = SpawnRoamer(900.0f);
			// Walls one tile away on both sides, in the actor's rows.
			level.SetSolid(6, 10, 6, 11);
			level.SetSolid(8, 10, 8, 11);
			roaming.roamTimer = 0.0f;
			const float before = roaming.movement->moveToTargetX;
			UpdateMovement();
			EXPECT_EQ(roaming.movement->moveToTargetX, before);
			EXPECT_EQ(roaming.roamTimer, 0.0f);
			// A new draw on the next step, blocked again.
			UpdateMovement();
			EXPECT_EQ(roaming.roamTimer, 0.0f);

			level.SetSolid(6, 10, 8, 11, false);
			UpdateMovement();
			EXPECT_EQ(roaming.roamTimer, 1.0f);
			EXPECT_EQ(roaming.movement->moveToStartX, 900.0f);
		}

		TEST_F(MovementRoamingTest, StopNearPlayerFreezesTheTimerAndFacesThePlayer)
		{
			tuning->stopNearPlayer = true;
			RoamingComponent& roaming = SpawnRoamer(900.0f);
			roaming.owner->direction = {-1.0f, 0.0f};
			Character player = Spawn(CharacterType("player", Walker()), {1000.0f, FloorTop}, true);
			roaming.movement->movingToTarget = true;
			for (int i = 0; i < 120; ++i)
				UpdateMovement();
			EXPECT_EQ(roaming.roamTimer, 1.0f);
			EXPECT_FALSE(roaming.movement->movingToTarget);
			EXPECT_EQ(roaming.owner->direction.x, 1.0f);

			// Out of the band (bounds 880..920 against 1080..1320): the clock runs.
			level.entity->SetPosition(*player.entity, {1200.0f, FloorTop});
			UpdateMovement();
			EXPECT_FLOAT_EQ(roaming.roamTimer, 1.0f - Dt);
		}
	}
}
