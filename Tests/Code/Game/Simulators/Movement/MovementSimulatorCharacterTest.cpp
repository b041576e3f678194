/*
 * Runs characters through MovementSimulator and checks walking, jumping, knockback, noclip,
 * sounds, turbulence and stagger. Most cases use the fixture's Update, which runs the movement
 * update without the physics, so the test itself supplies what a collision step would report:
 * onGround, OnGroundContact, wallSide or the liquid. The results are read from acceleration,
 * velocity and pendingVelocity. Where the position matters, as in walking to a target or noclip,
 * level.Step runs instead. Wishes such as moveInput and jumpInput are used up by an update and
 * have to be set again for the next.
 */
#include "Common/Engine/UpdateContext.h"
#include "Game/Definitions/AudioComponentDefinition.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/LiquidComponentDefinition.h"
#include "Game/Definitions/LiquidDefinition.h"
#include "Game/Entities/AudioComponent.h"
#include "Game/Entities/LiquidComponent.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/World/Level/LevelTilemap.h"
#include "Game/World/Tileset.h"
#include "MovementSimulatorFixture.h"
#include "Support/DefinitionParsing.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using test::MovementSimulatorTest;
		using test::TestLevelWorld;

		class CharacterMovementTest : public MovementSimulatorTest
		{
		protected:
			// The update before the physics alone.
			void Update(float dt)
			{
				level.FillUpdateList();
				time_ += dt;
				Movement().Update(UpdateContext{dt, time_});
			}
			// A player in the air, out of the coyote time, at rest.
			Character Airborne(std::shared_ptr<PlayerMovementComponentDefinition> tuning = PlayerTuning())
			{
				Character player =
					Spawn(CharacterType("airborne", Walker(), std::move(tuning)), {660.0f, 600.0f}, true);
				player.movement->onGround = false;
				// Were these timers small, a press just after leaving the ground or the wall could
				// still count as a jump from it.
				player.player->airTime = 1.0f;
				player.player->wallReleaseTime = 1.0f;
				return player;
			}
			// Takes the jump impulse the last update left.
			static fpVector2 TakeImpulse(const Character& c)
			{
				// No physics step runs to use the impulse up, so it is cleared by hand; left
				// there, it would show up again in the next check.
				const fpVector2 impulse = c.physics->motion.pendingVelocity;
				c.physics->motion.pendingVelocity = {0.0f, 0.0f};
				return impulse;
			}

			double time_ = 0.0;
		};

		TEST_F(CharacterMovementTest, WishesLastOneUpdateUnlessACutsceneFreezesTheCharacter)
		{
			Character actor = SpawnStanding(CharacterType("wisher", Walker()), 600.0f);
			actor.movement->moveInput = {1, 0};
			actor.movement->jumpInput = true;
			Update(Dt);
			EXPECT_EQ(actor.movement->moveInput, (iVector2{0, 0}));
			EXPECT_FALSE(actor.movement->jumpInput);
			EXPECT_FLOAT_EQ(actor.physics->motion.acceleration.x, 2000.0f);
			EXPECT_TRUE(actor.movement->jumping);

			// Frozen through a cutscene, the wishes wait for its end.
			Character frozen = SpawnStanding(CharacterType("frozen", Walker()), 900.0f);
			frozen.entity->scriptFlag = true;
			level.fakes.player->messageState = 2;
			frozen.movement->moveInput = {-1, 0};
			frozen.movement->jumpInput = true;
			Update(Dt);
			EXPECT_EQ(frozen.movement->moveInput, (iVector2{-1, 0}));
			EXPECT_TRUE(frozen.movement->jumpInput);
			EXPECT_FLOAT_EQ(frozen.physics->motion.acceleration.x, 0.0f);

			// With the flag still set, ending the message state alone releases the character, and
			// the wishes stored above act in the next update.
			level.fakes.player->messageState = 0;
			Update(Dt);
			EXPECT_EQ(frozen.movement->moveInput, (iVector2{0, 0}));
			EXPECT_FLOAT_EQ(frozen.physics->motion.acceleration.x, -2000.0f);
			EXPECT_TRUE(frozen.movement->jumping);
		}

		TEST_F(CharacterMovementTest, GroundNeedsAContactSinceTheLastStepUnlessAsleepOrNoTimePassed)
		{
			Character actor = SpawnStanding(CharacterType("grounded", Walker()), 600.0f);
			ASSERT_TRUE(actor.movement->onGround);

			// A step of 0 confirms nothing and asks for nothing.
			actor.movement->stepped = false;
			// Had this zero step set stepped, the next update would take the lack of a new contact
			// for lost ground and clear onGround.
			Update(0.0f);
			EXPECT_FALSE(actor.movement->stepped);
			Update(0.0f);
			EXPECT_TRUE(actor.movement->onGround);

			// A sleeper reports no contacts, yet stays on the ground.
			actor.movement->stepped = true;
			actor.physics->physicalObject->awake = false;
			Update(Dt);
			EXPECT_TRUE(actor.movement->onGround);

			actor.physics->physicalObject->awake = true;
			// No contact is reported between this and the update, so a body that is awake counts
			// as having left the ground.
			actor.movement->stepped = true;
			Update(Dt);
			EXPECT_FALSE(actor.movement->onGround);

			// The real step lands it again.
			for (int i = 0; i < 3; ++i)
				level.Step(Dt);
			EXPECT_TRUE(actor.movement->onGround);
		}

		TEST_F(CharacterMovementTest, WalkToEndsOnTheTargetOrWhereItIsBlocked)
		{
			// The floor ends at x 1200; a wall stands on it from x 360 to 480.
			level.SetSolid(10, 12, 19, 14, false);
			level.SetSolid(3, 10, 3, 11);
			// An expected value of 0 or more is the exact end position. -1 stands for a stop short
			// of the ledge at 1200 and -2 for a stop at the wall's right side at 480.
			struct Case
			{
				const char* what;
				float start;
				float target;
				bool snap;
				float expected;
			};
			const Case cases[] = {
				{"reaches the target exactly", 600.0f, 700.5f, false, 700.5f},
				{"walks left as well", 700.0f, 610.25f, false, 610.25f},
				{"stops at the ledge", 1100.0f, 1400.0f, false, -1.0f},
				{"snaps past the ledge", 1100.0f, 1400.0f, true, 1400.0f},
				{"gives up at a wall", 600.0f, 200.0f, false, -2.0f},
			};
			for (const Case& c : cases)
			{
				Character actor = SpawnStanding(CharacterType(c.what, Walker()), c.start);
				actor.movement->movingToTarget = true;
				actor.movement->moveToStartX = c.start;
				actor.movement->moveToTargetX = c.target;
				actor.movement->moveToLastX = c.start;
				actor.movement->moveToSnap = c.snap;
				// The facing for the end of the walk is left in each case, so the walks to the
				// right show that the character turns when it is done.
				actor.movement->moveToFacing = -1.0f;
				int steps = 0;
				// The cap of 300 makes a walk that does not end fail the assertion below rather
				// than hang the test.
				while (actor.movement->movingToTarget && steps < 300)
				{
					level.Step(Dt);
					++steps;
				}
				ASSERT_FALSE(actor.movement->movingToTarget) << c.what;
				// The comparison is exact, so the walk has to put the character on the target and
				// not just near it.
				if (c.expected >= 0.0f)
					EXPECT_EQ(actor.entity->position.x, c.expected) << c.what;
				else if (c.expected == -1.0f)
				{
					EXPECT_GT(actor.entity->position.x, 1150.0f) << c.what;
					EXPECT_LT(actor.entity->position.x, 1200.0f) << c.what;
				}
				else
				{
					EXPECT_GT(actor.entity->position.x, 480.0f) << c.what;
					EXPECT_LT(actor.entity->position.x, 520.0f) << c.what;
					// The walk gives up after frames without progress, at least 20 of them by
					// then.
					EXPECT_GE(actor.movement->moveToStuckFrames, 20) << c.what;
				}
				EXPECT_EQ(actor.entity->direction, (fpVector2{-1.0f, 0.0f})) << c.what;
				level.Remove(actor.entity->id, 1);
			}
		}

		TEST_F(CharacterMovementTest, AccelerationFactorsFollowTurningAndSpeed)
		{
			struct Case
			{
				const char* what;
				float vx;
				int32_t moveX;
				bool forceField;
				bool hookMomentum;
				float expected;
			};
			// The plain acceleration is 2000. Turning gives 4 times that, and turning with the
			// push twice as much again. With a walking speed of 200, a speed of 201 gives 0.19
			// times the plain value and 121 gives 0.4, while exactly 120, six tenths, still gives
			// it in full. With hook momentum, turning gives 0.45 and moving ahead gives nothing.
			const Case cases[] = {
				{"turning", -100.0f, 1, false, false, 8000.0f},
				{"turning with the push", 100.0f, -1, true, false, -16000.0f},
				{"above the walking speed", 201.0f, 1, false, false, 380.0f},
				{"above six tenths of it", 121.0f, 1, false, false, 800.0f},
				{"slow", 120.0f, 1, false, false, 2000.0f},
				{"from standstill", 0.0f, -1, false, false, -2000.0f},
				{"hook momentum turning", -100.0f, 1, false, true, 900.0f},
				{"hook momentum ahead", 100.0f, 1, false, true, 0.0f},
			};
			for (const Case& c : cases)
			{
				Character actor = Spawn(CharacterType(c.what, Walker()), {600.0f, 600.0f});
				actor.physics->motion.velocity = {c.vx, 0.0f};
				actor.physics->inForceField = c.forceField;
				actor.physics->force = {-50.0f, 0.0f};
				actor.movement->keepAirSpeed = c.hookMomentum;
				actor.movement->moveInput = {c.moveX, 0};
				Update(Dt);
				EXPECT_FLOAT_EQ(actor.physics->motion.acceleration.x, c.expected) << c.what;
				level.Remove(actor.entity->id, 1);
			}
		}

		TEST_F(CharacterMovementTest, ReleasedJumpIsCutToTheHighJumpCap)
		{
			Character player = Airborne();
			player.movement->jumping = true;
			player.physics->motion.velocity = {0.0f, -500.0f};
			// jumpHeld lasts one update. It is set once, so the first update keeps the rise of 500
			// and the second, finding the button released, cuts it to 250.
			player.player->jumpHeld = true;
			Update(Dt);
			EXPECT_FLOAT_EQ(player.physics->motion.velocity.y, -500.0f);
			Update(Dt);
			EXPECT_EQ(player.physics->motion.velocity.y, -250.0f);
			// A rise already slower than the cap of 250 is left alone.
			player.physics->motion.velocity.y = -200.0f;
			Update(Dt);
			EXPECT_EQ(player.physics->motion.velocity.y, -200.0f);
		}

		TEST_F(CharacterMovementTest, BufferedJumpFiresOnALandingWhileHeld)
		{
			struct Case
			{
				const char* what;
				int airSteps;
				bool held;
				bool jumps;
			};
			const Case cases[] = {
				{"landing at once", 1, true, true},
				{"landing within the hold time", 10, true, true},
				{"landing later", 14, true, false},
				{"button let go", 3, false, false},
			};
			// The press is refused in the air and remembered. Landing after 10 updates still fires
			// it, landing after 14 does not, so the buffer runs out in between; letting go of the
			// button drops it as well.
			for (const Case& c : cases)
			{
				Character player = Airborne();
				player.movement->jumpInput = true;
				player.player->jumpHeld = true;
				Update(Dt);
				EXPECT_EQ(TakeImpulse(player), (fpVector2{0.0f, 0.0f})) << c.what;
				for (int i = 1; i < c.airSteps; ++i)
				{
					player.player->jumpHeld = c.held;
					Update(Dt);
				}
				// Landing as the collision code reports it.
				player.movement->onGround = true;
				// Setting onGround alone would not confirm the contact, and the next update could
				// take the ground away again before the jump.
				Movement().OnGroundContact(*player.movement);
				player.player->jumpHeld = c.held;
				Update(Dt);
				EXPECT_EQ(TakeImpulse(player).y < 0.0f, c.jumps) << c.what;
				level.Remove(player.entity->id, 1);
			}
		}

		TEST_F(CharacterMovementTest, DoubleJumpNeedsALandingBeforeTheNext)
		{
			Character player = Airborne();
			player.movement->jumpInput = true;
			Update(Dt);
			EXPECT_EQ(TakeImpulse(player), (fpVector2{0.0f, 0.0f}));

			OwnUpgrade("double_jump");
			// The refused press may still be buffered; clearing it leaves the new press as the one
			// cause of the jump.
			player.player->jumpBuffer = 0.0f;
			player.movement->jumpInput = true;
			Update(Dt);
			EXPECT_FLOAT_EQ(TakeImpulse(player).y, -600.0f);
			EXPECT_EQ(player.player->airJumps, 1);

			// With the cooldown out of the way, the refusal below comes from the air jump already
			// spent.
			player.movement->jumpCooldown = 0.0f;
			player.movement->onGround = false;
			player.movement->jumpInput = true;
			Update(Dt);
			EXPECT_EQ(TakeImpulse(player), (fpVector2{0.0f, 0.0f}));

			// The contact report resets airJumps to 0, and the next press gives the full 600
			// again.
			Movement().OnGroundContact(*player.movement);
			EXPECT_EQ(player.player->airJumps, 0);
			player.movement->jumpCooldown = 0.0f;
			player.player->jumpBuffer = 0.0f;
			player.movement->jumpInput = true;
			Update(Dt);
			EXPECT_FLOAT_EQ(TakeImpulse(player).y, -600.0f);
		}

		TEST_F(CharacterMovementTest, WallJumpBreaksTheSinkstoneOfItsColumn)
		{
			// Tile 1 is sinkstone, tile 2 plain rock.
			auto tileset = std::make_shared<Tileset>();
			tileset->tiles.resize(3);
			tileset->tiles[1].specialTile = SpecialTileSinkstone;
			tileset->tiles[1].solid = true;
			tileset->tiles[2].solid = true;
			TilemapLayer& layer = *level.Level().level.layers[0];
			layer.tileset = tileset;
			// make_unique zeroes the cells, so the layer starts out empty, with tile 0 as no tile.
			layer.cells = std::make_unique<uint16_t[]>(std::size_t(layer.width * layer.height));
			auto setTile = [&](int32_t x, int32_t y, uint16_t tile) {
				// Cell and collision change together; a cell without its solid would have the tile
				// present in one lookup and missing in the other.
				layer.cells[std::size_t(y * layer.width + x)] = tile;
				level.SetSolid(x, y, x, y, tile != 0);
			};

			struct Case
			{
				const char* what;
				uint16_t upper;
				uint16_t lower;
				float x;
				bool jumps;
				std::vector<iVector2> hits;
			};
			// At x 660 the player is in column 5, so the wall on its left is column 4. The
			// sinkstone tiles beside the body are hit, upper row first, and the jump goes through
			// if a plain rock tile is left to push off from.
			const Case cases[] = {
				{"all sinkstone refuses", 1, 1, 660.0f, false, {{4, 8}, {4, 9}}},
				{"rock below holds", 1, 2, 660.0f, true, {{4, 8}}},
				{"plain rock", 2, 2, 660.0f, true, {}},
				// Column -1 lies outside the level: nothing to push off or break.
				{"beyond the level's edge", 1, 1, 60.0f, false, {}},
			};
			for (const Case& c : cases)
			{
				setTile(4, 8, c.upper);
				setTile(4, 9, c.lower);
				level.fakes.level->tileHits.clear();
				Character player = Airborne();
				// The body spans rows 8 and 9.
				player.physics->physicalObject->SetPosition({c.x, 1150.0f});
				// wallSide is set by hand, since no collision step runs to find the wall.
				player.player->wallSide = 1;
				player.movement->jumpInput = true;
				Update(Dt);

				const fpVector2 impulse = TakeImpulse(player);
				EXPECT_EQ(impulse.y < 0.0f, c.jumps) << c.what;
				if (c.jumps)
				{
					// Up and away from the wall on its left.
					EXPECT_GT(impulse.x, 0.0f) << c.what;
					EXPECT_EQ(player.player->wallJumpDirection, -1) << c.what;
				}
				else
				{
					// Both timers began at 1, so 2 shows that the refusal wrote them anew; airTime
					// then counts on by Dt in the same update.
					EXPECT_FLOAT_EQ(player.player->airTime, 2.0f + Dt) << c.what;
					EXPECT_FLOAT_EQ(player.player->wallReleaseTime, 2.0f) << c.what;
				}
				const auto& hits = level.fakes.level->tileHits;
				ASSERT_EQ(hits.size(), c.hits.size()) << c.what;
				for (std::size_t i = 0; i < hits.size(); ++i)
				{
					EXPECT_EQ(hits[i].tile, c.hits[i]) << c.what;
					EXPECT_EQ(hits[i].request.damage.totalHits, 1);
					EXPECT_EQ(hits[i].request.damage.tileHardness, 99999);
					EXPECT_EQ(hits[i].request.hitPosition,
						(fpVector2{float(c.hits[i].x) * 120.0f + 60.0f, float(c.hits[i].y) * 120.0f + 60.0f}));
					EXPECT_EQ(hits[i].request.direction, (fpVector2{0.0f, 0.0f}));
					EXPECT_EQ(hits[i].request.sourceId, 0u);
					EXPECT_FALSE(hits[i].quietBlock);
					EXPECT_FALSE(hits[i].silent);
				}
				level.Remove(player.entity->id, 1);
			}
		}

		TEST_F(CharacterMovementTest, NoclipFliesThePlayerThroughWalls)
		{
			// switches is static and so shared by all movement simulators; the value stays in
			// force beyond this one until it is set back below.
			MovementSimulator::switches.noclip = 1;
			level.SetSolid(6, 0, 6, 11);
			Character player = SpawnStanding(CharacterType("ghost", Walker(), PlayerTuning()), 660.0f, true);
			Character actor = SpawnStanding(CharacterType("walker", Walker()), 300.0f);
			for (const bool run : {false, true})
			{
				// The position is read before the step, so the difference is one step's flight:
				// 1000 per second, or 5000 when running.
				const float x = player.entity->position.x;
				player.movement->moveInput = {1, 0};
				player.movement->runInput = run;
				actor.movement->moveInput = {1, 0};
				level.Step(Dt);
				const float speed = run ? 5000.0f : 1000.0f;
				EXPECT_NEAR(player.entity->position.x - x, speed * Dt, 0.01f) << run;
				EXPECT_FALSE(player.physics->physicalObject->collides);
				EXPECT_TRUE(player.movement->onGround);
				EXPECT_EQ(player.physics->motion.gravity, (fpVector2{0.0f, 0.0f}));
			}
			// The wall in column 6 spans x 720 to 840 down to the floor; passing 900 shows that
			// the player went through it.
			for (int i = 0; i < 3; ++i)
			{
				player.movement->moveInput = {1, 0};
				player.movement->runInput = true;
				level.Step(Dt);
			}
			EXPECT_GT(player.entity->position.x, 900.0f);
			// Only the player flies.
			EXPECT_TRUE(actor.physics->physicalObject->collides);
			EXPECT_LT(actor.physics->motion.velocity.x, 1000.0f);

			MovementSimulator::switches.noclip = 0;
			level.Step(Dt);
			EXPECT_TRUE(player.physics->physicalObject->collides);
		}

		TEST_F(CharacterMovementTest, KnockbackUpwardCapHoldsForThePlayerOnly)
		{
			level.constants.knockbackMaxUpwardSpeed = 300.0f;
			Character player = Spawn(CharacterType("thrown player", Walker(), PlayerTuning()), {600.0f, 600.0f}, true);
			Character actor = Spawn(CharacterType("thrown actor", Walker()), {900.0f, 600.0f});
			for (const Character* c : {&player, &actor})
			{
				// 0.03 s outlasts the first update but not the second, so the first check sees the
				// knockback held and the later ones see its end.
				Movement().ApplyKnockback(c->entity->id, {50.0f, -800.0f}, 0.03f, 0);
				c->movement->moveInput = {-1, 0};
			}
			// While it lasts the knockback is the velocity; at its end the
			// player's rise is cut.
			Update(Dt);
			EXPECT_EQ(player.physics->motion.velocity, (fpVector2{50.0f, -800.0f}));
			// The wish to walk left set above has no effect while the knockback holds.
			EXPECT_FLOAT_EQ(player.physics->motion.acceleration.x, 0.0f);
			Update(Dt);
			EXPECT_EQ(player.physics->motion.velocity, (fpVector2{50.0f, -300.0f}));
			EXPECT_EQ(actor.physics->motion.velocity, (fpVector2{50.0f, -800.0f}));
		}
		TEST_F(CharacterMovementTest, JumpSoundsGoOutAsTheJumperIs)
		{
			auto walker = Walker();
			walker->jumpSound = InternString("ms_hop");
			Character player = SpawnStanding(CharacterType("loud player", walker, PlayerTuning()), 600.0f, true);
			Character actor = SpawnStanding(CharacterType("loud actor", walker), 900.0f);
			auto& requests = level.Level().audioRequests;
			requests.clear();
			player.movement->jumpInput = true;
			actor.movement->jumpInput = true;
			Update(Dt);
			ASSERT_EQ(requests.size(), 2u);
			// Whatever the order of the update list: the player's first.
			std::sort(requests.begin(), requests.end(),
				[](const auto& a, const auto& b) { return a.positional < b.positional; });
			// The player's own sound plays where the listener is; an actor's at
			// its body's centre.
			EXPECT_EQ(requests[0].cue.ToStdString(), "ms_hop");
			EXPECT_EQ(requests[0].positional, 0);
			EXPECT_EQ(requests[0].position, (fpVector2{0.0f, 0.0f}));
			EXPECT_EQ(requests[1].positional, 1);
			EXPECT_EQ(requests[1].position, (fpVector2{900.0f, FloorTop - 40.0f}));
			EXPECT_EQ(requests[1].volume, 1.0f);
		}

		TEST_F(CharacterMovementTest, MovingThroughALiquidPlaysItsLoop)
		{
			// The table keeps the record for the rest of the process, which
			// may run this case again.
			const test::TableOverride<LiquidDefinition> liquids(
				"<LiquidDefinitions><Liquid Name=\"ms_mud\"><MovingAudioLoop>ms_slosh</MovingAudioLoop>"
				"</Liquid></LiquidDefinitions>");
			EXPECT_EQ(liquids.Problems(), std::vector<std::string>{});
			auto pool = TestLevelWorld::Body(CollisionType::Liquid, 0, {0.0f, 0.0f, 600.0f, 240.0f});
			pool->disableUpdate = true;
			auto mud = std::make_shared<LiquidComponentDefinition>();
			mud->type = InternString("ms_mud");
			Entity& liquid = level.Spawn(level.Define("ms_pool",
											 {{PhysicsComponent::ComponentTypeIndex, pool},
												 {LiquidComponent::ComponentTypeIndex, mud}}),
				{300.0f, 1200.0f});

			auto body = TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, Bounds);
			// The wader is defined by hand to give it an AudioComponent. The quiet character wades
			// in the same liquid, yet the loop is expected for the wader alone.
			EntityDefinition& wader = level.Define("ms_wader",
				{{PhysicsComponent::ComponentTypeIndex, body}, {MovementComponent::ComponentTypeIndex, Walker()},
					{AudioComponent::ComponentTypeIndex, std::make_shared<AudioComponentDefinition>()}});
			Character loud = Spawn(wader, {600.0f, FloorTop});
			Character quiet = Spawn(CharacterType("ms_quiet", Walker()), {700.0f, FloorTop});
			auto& loops = level.fakes.audio->loops;
			for (const bool moving : {false, true})
			{
				loops.clear();
				for (const Character* c : {&loud, &quiet})
				{
					// The liquid is assigned directly, as no physics step runs to find the
					// overlap.
					c->physics->liquid = liquid.id;
					c->physics->motion.velocity = {moving ? 50.0f : 0.0f, 0.0f};
				}
				Update(Dt);
				ASSERT_EQ(loops.size(), moving ? 1u : 0u);
				if (moving)
				{
					EXPECT_EQ(loops[0].entity, loud.entity->id);
					EXPECT_EQ(loops[0].loop, "ms_slosh");
					EXPECT_EQ(loops[0].pitch, 1.0f);
					EXPECT_EQ(loops[0].volume, 1.0f);
				}
			}
		}

		TEST_F(CharacterMovementTest, TurbulenceDriftStaysWithinItsMaximum)
		{
			auto drifting = Walker();
			drifting->turbulence = {40.0f, 20.0f};
			drifting->turbulenceMax = {10.0f, 0.0f};
			Character actor = Spawn(CharacterType("drifter", drifting), {600.0f, 600.0f});
			actor.movement->turbulencePhase = 0.5f;
			float drifted = 0.0f;
			for (int i = 0; i < 400; ++i)
			{
				// The velocity keeps the drift of earlier updates, so one update's share is the
				// difference between before and after.
				const fpVector2 before = actor.physics->motion.velocity;
				Update(Dt);
				const fpVector2 drift = actor.physics->motion.velocity - before;
				// One noise value drives both axes along the line (40, 20)
				// until x meets its bound.
				EXPECT_LE(std::abs(actor.movement->turbulenceOffset.x), 10.0f) << i;
				// The body starts at rest and nothing else moves it, so its x velocity is the sum
				// of the drift and has to match the stored offset.
				EXPECT_NEAR(actor.movement->turbulenceOffset.x, actor.physics->motion.velocity.x, 1e-3f) << i;
				EXPECT_LE(std::abs(drift.y), 10.0f) << i;
				drifted += std::abs(drift.y);
			}
			// The sum shows that the y axis does drift; without it the bounds above would also
			// hold for a body that stays still.
			EXPECT_GT(drifted, 0.0f);
			// No maximum on y: nothing is kept there.
			EXPECT_EQ(actor.movement->turbulenceOffset.y, 0.0f);
		}

		// Without the system's generator (a tool, a test) each stagger step
		// pushes right with the middle of its strengths and waits the middle
		// of its pauses.
		TEST_F(CharacterMovementTest, StaggerPushesOnTheGroundUnlessInputIsBlocked)
		{
			Character actor = SpawnStanding(CharacterType("shaken", Walker()), 600.0f);
			Random* const seeded = GetGlobalRandom();
			const struct
			{
				bool blocked;
				Random* random;
			} cases[] = {{true, seeded}, {false, seeded}, {false, nullptr}};
			for (const auto& [blocked, random] : cases)
			{
				SetGlobalRandom(random);
				level.fakes.player->inputBlocked = blocked;
				// An update without a new contact can take the ground away, so it is given back
				// before each case.
				actor.movement->onGround = true;
				Movement().OnGroundContact(*actor.movement);
				actor.movement->staggerTime = 0.2f;
				actor.movement->staggerStepTimer = 0.0f;
				// These two act as the bounds of a push: random strengths lie between 40 and 90,
				// and without a generator the middle, 65, is used.
				actor.movement->staggerAmplitude = 40.0f;
				actor.movement->staggerRate = 90.0f;
				actor.physics->motion.pendingVelocity = {0.0f, 0.0f};
				Update(Dt);
				const float impulse = TakeImpulse(actor).x;
				const float push = std::abs(impulse);
				EXPECT_FLOAT_EQ(actor.movement->staggerTime, 0.2f - Dt) << blocked;
				if (random == nullptr)
				{
					EXPECT_FLOAT_EQ(impulse, 65.0f);
					// The new pause is 0.2, the middle of 0.15 and 0.25, and the same update
					// already takes Dt off it.
					EXPECT_FLOAT_EQ(actor.movement->staggerStepTimer, 0.2f - Dt);
				}
				else if (blocked)
				{
					EXPECT_EQ(push, 0.0f);
					// Blocked input sets no new pause; the timer just runs on from 0 to -Dt.
					EXPECT_FLOAT_EQ(actor.movement->staggerStepTimer, -Dt);
				}
				else
				{
					EXPECT_GE(push, 40.0f);
					EXPECT_LE(push, 90.0f);
					EXPECT_GE(actor.movement->staggerStepTimer, 0.15f - Dt);
					EXPECT_LE(actor.movement->staggerStepTimer, 0.25f - Dt);
				}
			}
		}
	}
}
