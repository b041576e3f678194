/*
 * Places a player on or beside a ladder and checks when a grab is taken, how climbing sets the
 * velocity, and the ways off: dropping, jumping, and stepping sideways at the top. Two tests call
 * the grab directly; the others go through moveInput and UpdateMovement. An update uses the input
 * up, so a test that wants a direction held writes it before each update, and an update without
 * one counts as letting go. That matters for the latch, which a grab closes and which stays closed
 * until such a release.
 */
#include "Common/Engine/UpdateContext.h"
#include "Game/Definitions/LadderComponentDefinition.h"
#include "Game/Entities/LadderComponent.h"
#include "MovementSimulatorFixture.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using test::MovementSimulatorTest;
		using test::TestLevelWorld;

		// A ladder 40 wide from the floor (y 1440) up to y 1040, its centre
		// line at x 600, and a player tuned to climb at 150.
		class LadderTest : public MovementSimulatorTest
		{
		protected:
			static constexpr float LadderTop = 1040.0f;

			LadderTest()
			{
				auto tuning = PlayerTuning();
				tuning->climbSpeed = 150.0f;
				playerType_ = &CharacterType("climber", Walker(), tuning);
			}

			// The position is the middle of the lower edge, so the defaults cover x 580 to 620 and
			// y 1040 to 1440. The two kinds get different type names because their component lists
			// differ.
			Entity& SpawnLadder(bool withComponent = true, float x = 600.0f)
			{
				auto body = TestLevelWorld::Body(CollisionType::Ladder, 0, {-20.0f, -400.0f, 40.0f, 400.0f});
				body->gravityMultiplier = 0.0f;
				std::vector<ComponentRecord> records{{PhysicsComponent::ComponentTypeIndex, body}};
				if (withComponent)
					records.push_back(
						{LadderComponent::ComponentTypeIndex, std::make_shared<LadderComponentDefinition>()});
				return level.Spawn(level.Define(withComponent ? "ladder" : "bare ladder", std::move(records)),
					{x, FloorTop});
			}

			Character SpawnPlayer(const fpVector2& position, bool onGround)
			{
				Character player = Spawn(*playerType_, position, true);
				player.movement->onGround = onGround;
				return player;
			}

			static fpRect BodyOf(const Character& c)
			{
				const Entity& e = *c.entity;
				return {e.position.x + e.bounds.x, e.position.y + e.bounds.y, e.bounds.width, e.bounds.height};
			}

			// The grab works on the body rectangle passed in, so it is worked out from the present
			// position at each call.
			bool Grab(const Character& c, const iVector2& move, bool force = false)
			{
				return Movement().TryGrabLadder(*c.player, move, BodyOf(c), force);
			}

			EntityDefinition* playerType_ = nullptr;
		};

		TEST_F(LadderTest, GrabRulesDependOnInputLatchAndWhereThePlayerStands)
		{
			struct Case
			{
				const char* name;
				fpVector2 position;
				bool onGround;
				iVector2 move;
				bool latch;
				bool force;
				bool grabs;
				float newY;
			};
			// A player 40 wide at x 610 covers 590 to 630 and overlaps the ladder; at x 900 it
			// does not. Feet at the ladder's top only touch its edge, so that grab moves them one
			// unit down into it.
			const Case cases[] = {
				{"down at the foot stays on the ground", {610.0f, FloorTop}, true, {0, 1}, false, false, false, 0.0f},
				{"up at the foot grabs", {610.0f, FloorTop}, true, {0, -1}, false, false, true, FloorTop},
				{"down in the air grabs", {590.0f, 1300.0f}, false, {0, 1}, false, false, true, 1300.0f},
				{"down on the top steps one unit in", {610.0f, LadderTop}, true, {0, 1}, false, false, true,
					LadderTop + 1.0f},
				{"a diagonal never grabs", {610.0f, FloorTop}, true, {1, -1}, false, false, false, 0.0f},
				{"no vertical input never grabs", {610.0f, 1300.0f}, false, {0, 0}, false, false, false, 0.0f},
				{"a held grab waits for release", {610.0f, FloorTop}, true, {0, -1}, true, false, false, 0.0f},
				{"a forced grab ignores the hold", {610.0f, FloorTop}, true, {0, -1}, true, true, true, FloorTop},
				{"away from the ladder nothing", {900.0f, FloorTop}, true, {0, -1}, false, false, false, 0.0f},
			};
			const Entity& ladder = SpawnLadder();
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				Character player = SpawnPlayer(c.position, c.onGround);
				player.player->ladderGrabLatch = c.latch;
				// Earlier cases leave their offsets in the list, and the checks below need those
				// of this grab alone.
				level.visualEffect->offsets.clear();
				EXPECT_EQ(Grab(player, c.move, c.force), c.grabs);
				if (c.grabs)
				{
					EXPECT_EQ(player.player->ladder, ladder.id);
					EXPECT_EQ(player.entity->position, (fpVector2{600.0f, c.newY}));
					EXPECT_FALSE(player.movement->onGround);
					// The picture keeps its place and slides over to the ladder.
					ASSERT_EQ(level.visualEffect->offsets.size(), 1u);
					EXPECT_EQ(level.visualEffect->offsets[0].entity, player.entity->id);
					// The offset is the old position minus the new one: a grab from x 610 moves
					// the player to 600 and starts the picture at +10.
					EXPECT_EQ(level.visualEffect->offsets[0].offset,
						(fpVector2{c.position.x - 600.0f, c.position.y - c.newY}));
				}
				else
				{
					EXPECT_EQ(player.player->ladder, 0u);
					EXPECT_EQ(player.entity->position, c.position);
					EXPECT_TRUE(level.visualEffect->offsets.empty());
				}
				level.Remove(player.entity->id, 1);
			}
		}

		TEST_F(LadderTest, ALadderWithoutItsComponentIsNotGrabbed)
		{
			SpawnLadder(false);
			Character player = SpawnPlayer({610.0f, FloorTop}, true);
			// Made before the grab, since it has to be in place when the message is logged.
			test::LogCapture log;
			EXPECT_FALSE(Grab(player, {0, -1}));
			EXPECT_EQ(player.player->ladder, 0u);
			EXPECT_TRUE(log.Sink().Contains("Found a ladder without a LadderComponent."));
		}

		TEST_F(LadderTest, ClimbingFollowsTheHeldInputWithoutGravity)
		{
			SpawnLadder();
			Character player = SpawnPlayer({600.0f, 1300.0f}, false);
			player.movement->moveInput = {0, -1};
			// One update both takes the ladder and sets the climbing speed.
			UpdateMovement();
			ASSERT_NE(player.player->ladder, 0u);
			EXPECT_EQ(player.physics->motion.velocity, (fpVector2{0.0f, -150.0f}));
			EXPECT_FLOAT_EQ(player.physics->motion.acceleration.x, 0.0f);
			EXPECT_FLOAT_EQ(player.physics->gravityMultiplier, 0.0f);
			EXPECT_TRUE(player.player->ladderGrabLatch);
			EXPECT_EQ(player.player->ladderGrabDirection, -1);

			// Let go: the player stays on the ladder, still and weightless, and
			// the latch opens for the next grab.
			UpdateMovement();
			EXPECT_NE(player.player->ladder, 0u);
			EXPECT_EQ(player.physics->motion.velocity, (fpVector2{0.0f, 0.0f}));
			EXPECT_FLOAT_EQ(player.physics->gravityMultiplier, 0.0f);
			EXPECT_FALSE(player.player->ladderGrabLatch);
			EXPECT_EQ(player.player->ladderGrabDirection, -1);

			player.movement->moveInput = {0, 1};
			UpdateMovement();
			EXPECT_EQ(player.physics->motion.velocity, (fpVector2{0.0f, 150.0f}));
			// The direction keeps the last vertical input: it stayed at -1 while the player hung
			// still and turns to 1 only now.
			EXPECT_EQ(player.player->ladderGrabDirection, 1);
		}

		TEST_F(LadderTest, DownWithJumpDropsOffAndJumpAloneJumpsOff)
		{
			SpawnLadder();
			Character player = SpawnPlayer({600.0f, 1300.0f}, false);
			player.movement->moveInput = {0, -1};
			UpdateMovement();
			ASSERT_NE(player.player->ladder, 0u);

			player.movement->moveInput = {0, 1};
			player.movement->jumpInput = true;
			UpdateMovement();
			EXPECT_EQ(player.player->ladder, 0u);
			EXPECT_FALSE(player.movement->jumping);
			EXPECT_FLOAT_EQ(player.physics->motion.velocity.y, 0.0f);
			EXPECT_FLOAT_EQ(player.physics->motion.pendingVelocity.y, 0.0f);

			// Down is still held from the drop: a new grab waits for release.
			player.movement->moveInput = {0, -1};
			// The latch does not look at the direction: up after down is still a held input, so
			// this update must not grab.
			UpdateMovement();
			EXPECT_EQ(player.player->ladder, 0u);
			// No input was written for this update, so it is the release that opens the latch.
			UpdateMovement();
			player.movement->moveInput = {0, -1};
			UpdateMovement();
			ASSERT_NE(player.player->ladder, 0u);
			player.movement->jumpInput = true;
			UpdateMovement();
			EXPECT_TRUE(player.movement->jumping);
		}

		TEST_F(LadderTest, LeavingAtTheTopSidewaysLandsOnThePlatformThere)
		{
			SpawnLadder();
			// A platform beside the ladder's top whose surface is the top.
			const fpRect platform{610.0f, LadderTop, 240.0f, 40.0f};
			level.Physics().CreateStaticSolids({platform});
			// Climbed up until the feet are just under the platform's surface.
			Character player = SpawnPlayer({600.0f, LadderTop + 10.0f}, false);
			player.movement->moveInput = {0, -1};
			UpdateMovement();
			ASSERT_NE(player.player->ladder, 0u);
			// The feet are 10 under the surface, at y 1050. Because the last climb was upwards,
			// stepping off lifts them to 1040 instead of leaving the player beside the platform.
			player.movement->moveInput = {1, 0};
			UpdateMovement();
			EXPECT_EQ(player.player->ladder, 0u);
			EXPECT_FLOAT_EQ(player.entity->position.y, LadderTop);
			EXPECT_FLOAT_EQ(player.physics->motion.velocity.y, 0.0f);
		}

		TEST_F(LadderTest, ClimbingDownAndSteppingOffDoesNotSnapUp)
		{
			SpawnLadder();
			const fpRect platform{610.0f, LadderTop, 240.0f, 40.0f};
			level.Physics().CreateStaticSolids({platform});
			Character player = SpawnPlayer({600.0f, LadderTop + 10.0f}, false);
			player.movement->moveInput = {0, 1};
			UpdateMovement();
			ASSERT_NE(player.player->ladder, 0u);
			player.movement->moveInput = {1, 0};
			UpdateMovement();
			EXPECT_EQ(player.player->ladder, 0u);
			// Nothing lifts the feet, since the last climb was downwards. The exact value also
			// relies on UpdateMovement setting velocities without moving the body; a climbing step
			// would have shifted it by 150 / 60 = 2.5.
			EXPECT_FLOAT_EQ(player.entity->position.y, LadderTop + 10.0f);
		}
	}
}
