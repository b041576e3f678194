/*
 * Queues scripted sequences for one player and checks how movement updates start, hold and end
 * them. Start appends a sequence to the level's active list, the test fills in its fields, and
 * each UpdateMovement serves the first unfinished entry. Results are read from the sequence's
 * started and done flags, the player's components and the fake camera.
 */
#include "Common/Engine/UpdateContext.h"
#include "Game/Sequences/SequenceSteamPack.h"
#include "Game/Sequences/SequenceWalkTo.h"
#include "Game/World/Level/LevelState.h"
#include "MovementSimulatorFixture.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using test::MovementSimulatorTest;

		class SequenceMovementTest : public MovementSimulatorTest
		{
		protected:
			SequenceMovementTest() { player_ = SpawnStanding(CharacterType("walker", Walker(), PlayerTuning()), 600.0f, true); }

			template <class Kind>
			std::shared_ptr<Kind> Start(const char* typeName)
			{
				// The list and the test share ownership, so done can still be read if the list
				// lets go. Fields set after Start returns count too, since the sequence is first
				// served in the next update.
				auto sequence = std::make_shared<Kind>();
				sequence->typeName = typeName;
				sequence->entity = player_.entity->id;
				level.Level().activeSequences.push_back(sequence);
				return sequence;
			}

			Character player_;
		};

		TEST_F(SequenceMovementTest, WalkToEndsWhenTheWalkHasEndedAndTheCameraIsThere)
		{
			auto walk = Start<SequenceWalkTo>("WalkTo");
			walk->targetX = 900.0f;
			walk->facing = -1.0f;
			walk->walkFlag = true;
			walk->waitForCamera = true;
			UpdateMovement();
			EXPECT_TRUE(walk->started);
			EXPECT_TRUE(player_.movement->movingToTarget);
			EXPECT_FLOAT_EQ(player_.movement->moveToStartX, 600.0f);
			EXPECT_FLOAT_EQ(player_.movement->moveToTargetX, 900.0f);
			EXPECT_FLOAT_EQ(player_.movement->moveToFacing, -1.0f);
			EXPECT_TRUE(player_.movement->moveToSnap);
			// The starting update only hands the walk to the movement component; the camera is
			// first asked in the update after it.
			EXPECT_TRUE(level.fakes.camera->targets.empty());

			// Still walking: the camera is asked, the sequence runs on.
			level.fakes.camera->timeAtTarget = 1.0f;
			UpdateMovement();
			ASSERT_EQ(level.fakes.camera->targets.size(), 1u);
			const auto& target = level.fakes.camera->targets[0];
			// The body's centre: feet at 1440, 80 high.
			EXPECT_EQ(target.position, (fpVector2{900.0f, 1400.0f}));
			EXPECT_EQ(target.priority, 0);
			EXPECT_FALSE(target.instant);
			EXPECT_FLOAT_EQ(target.speed, 1.0f);
			EXPECT_EQ(target.easing, 4);
			// The camera already reports a time of 1 at its target, so the unfinished walk alone
			// holds the sequence open.
			EXPECT_FALSE(walk->done);

			// Arrived, but the camera is not there yet.
			player_.movement->movingToTarget = false;
			// The walk is ended by hand instead of covering the 300 units. A time of 0 counts as
			// not there yet, 0.5 as there.
			level.fakes.camera->timeAtTarget = 0.0f;
			UpdateMovement();
			EXPECT_FALSE(walk->done);
			level.fakes.camera->timeAtTarget = 0.5f;
			UpdateMovement();
			EXPECT_TRUE(walk->done);
		}

		TEST_F(SequenceMovementTest, WalkToWithoutCameraEndsWithTheWalk)
		{
			auto walk = Start<SequenceWalkTo>("WalkTo");
			walk->targetX = 900.0f;
			// This update starts the walk. The flag must be cleared after it, because starting
			// sets movingToTarget.
			UpdateMovement();
			player_.movement->movingToTarget = false;
			UpdateMovement();
			EXPECT_TRUE(walk->done);
			EXPECT_TRUE(level.fakes.camera->targets.empty());

			// An entity that cannot walk ends the sequence once it is started.
			auto lost = Start<SequenceWalkTo>("WalkTo");
			lost->entity = 0;
			// The finished walk ahead of it in the list no longer blocks this one. With no entity
			// to move it still takes two updates, one to start and one to end, so it cannot hold
			// up the queue for good.
			UpdateMovement();
			EXPECT_TRUE(lost->started);
			EXPECT_FALSE(lost->done);
			UpdateMovement();
			EXPECT_TRUE(lost->done);
		}

		TEST_F(SequenceMovementTest, SteamPackRequestsTheFeatherFallForItsTime)
		{
			auto flight = Start<SequenceSteamPack>("SteamPack");
			flight->acceleration = 300.0f;
			flight->accelerationCounter = 500.0f;
			flight->overrideUpgrade = true;
			// A leftover delay, there to show that the start of the flight resets it.
			player_.player->steampackSmokeTimer = 0.3f;
			UpdateMovement();
			EXPECT_TRUE(flight->started);
			EXPECT_TRUE(player_.player->featherFallRequest);
			EXPECT_TRUE(player_.player->featherFallWithoutUpgrade);
			EXPECT_FLOAT_EQ(player_.player->featherFallAcceleration, 300.0f);
			EXPECT_FLOAT_EQ(player_.player->featherFallCounterAcceleration, 500.0f);
			// The flight thrusts in the step it starts, its smoke started afresh
			// (a puff at once).
			EXPECT_TRUE(player_.player->featherFalling);
			EXPECT_LE(player_.player->steampackSmokeTimer, 0.0f);
			// Time 0 runs out on the next step.
			UpdateMovement();
			EXPECT_TRUE(flight->done);
			// Ending takes back all four values the start had written, so the feather fall does
			// not outlive its sequence.
			EXPECT_FALSE(player_.player->featherFallRequest);
			EXPECT_FALSE(player_.player->featherFallWithoutUpgrade);
			EXPECT_FLOAT_EQ(player_.player->featherFallAcceleration, 0.0f);
			EXPECT_FLOAT_EQ(player_.player->featherFallCounterAcceleration, 0.0f);

			// A running flight cut short by setting its time to 0.
			auto longFlight = Start<SequenceSteamPack>("SteamPack");
			longFlight->time = 10.0f;
			UpdateMovement();
			// The first update starts the flight and the second runs it; 10 seconds are far from
			// used up.
			UpdateMovement();
			EXPECT_FALSE(longFlight->done);
			// The time is looked at again in each update, so a change from outside takes effect on
			// the next one.
			longFlight->time = 0.0f;
			UpdateMovement();
			EXPECT_TRUE(longFlight->done);
		}

		TEST_F(SequenceMovementTest, OnlyTheFirstUnfinishedSequenceIsServed)
		{
			auto first = Start<SequenceSteamPack>("SteamPack");
			// Long enough that the flight cannot run out by itself during this test.
			first->time = 10.0f;
			auto behind = Start<SequenceWalkTo>("WalkTo");
			behind->targetX = 900.0f;
			UpdateMovement();
			EXPECT_TRUE(first->started);
			EXPECT_FALSE(behind->started);
			first->done = true;
			// One update is enough to pass over the finished entry and start the one behind it.
			UpdateMovement();
			EXPECT_TRUE(behind->started);
		}
	}
}
