/*
 * Flies a player with the steam pack on the test level and checks its thrust, hover, fuel use,
 * overheat effect and the conditions that start or stop it. SpawnFlyer sets ownership, tuning and
 * fuel, so a test changes fuel or motion after that call and before Fly runs the steps. Level y
 * grows downward, so upward thrust is a negative acceleration and falling a positive speed.
 */
#include "Code/Game/Simulators/Player/PlayerEconomyFixture.h"
#include "Game/Definitions/LadderComponentDefinition.h"
#include "Game/Entities/LadderComponent.h"

#include <gtest/gtest.h>

namespace vek::test
{
	namespace
	{
		// The steam pack on the test level: thrust 3000 up (counter 1000,
		// sideways 500), a hover of 800 (counter 1200 once falling faster than
		// 100), 6 water and 0.6 diesel a second after a cost delay of 0.1 s, at
		// the owned tier's diesel factor of 0.5.
		class SteamPackTest : public PlayerEconomyTest
		{
		protected:
			// Tuning and State() outlast a single flyer, and every call writes them again: a case
			// in a loop starts with 50 water and 1.0 diesel whatever the case before it burnt.
			// State().steam is the diesel tank here.
			Character SpawnFlyer(float y = FloorTop)
			{
				Own("steampack");
				Character c = SpawnAlive();
				PlayerMovementComponentDefinition& tuning = Tuning();
				tuning.steamPackAcceleration = 3000.0f;
				tuning.steamPackAccelerationCounter = 1000.0f;
				tuning.steamPackAccelerationX = 500.0f;
				tuning.steamPackAccelerationHover = 800.0f;
				tuning.steamPackAccelerationHoverCounter = 1200.0f;
				tuning.steamPackAccelerationHoverCounterThreshold = 100.0f;
				tuning.steamPackAccelerationHoverX = 200.0f;
				tuning.steamPackCostDelay = 0.1f;
				tuning.steamPackWaterUse = 6.0f;
				tuning.steamPackDieselUse = 0.6f;
				tuning.steamPackOverheatEffect = InternString("pe_overheat");
				State().water = 50.0f;
				State().steam = 1.0f;
				c.entity->position.y = y;
				if (y < FloorTop)
					c.movement->onGround = false;
				return c;
			}

			// One movement step with the button held or not.
			void Fly(const Character& c, bool held, int steps = 1)
			{
				for (int i = 0; i < steps; ++i)
				{
					c.player->steampackInput = held;
					UpdateMovement();
				}
			}

			// A ladder 400 high whose foot is 100 below the point.
			Entity& SpawnLadder(const fpVector2& point)
			{
				// The box reaches from 400 above the ladder's position down to it. For a flyer at
				// y 600 the ladder is placed at 700 and covers 300 to 700, so the flyer is inside.
				auto body = TestLevelWorld::Body(CollisionType::Ladder, 0, {-20.0f, -400.0f, 40.0f, 400.0f});
				body->gravityMultiplier = 0.0f;
				return level.Spawn(level.Define("pe_ladder",
									   {{PhysicsComponent::ComponentTypeIndex, body},
										   {LadderComponent::ComponentTypeIndex,
											   std::make_shared<LadderComponentDefinition>()}}),
					{point.x, point.y + 100.0f});
			}

			// A running total, since no test here clears the recorded spawns. The name must match
			// the effect that SpawnFlyer puts into the tuning.
			std::size_t Overheats() const
			{
				return std::count_if(level.birth->spawns.begin(), level.birth->spawns.end(),
					[](const auto& spawn) { return spawn.type == "pe_overheat"; });
			}
		};

		TEST_F(SteamPackTest, UseIsPaidOnlyAfterTheCostDelay)
		{
			Character c = SpawnFlyer();
			Fly(c, true, 6);
			EXPECT_TRUE(c.player->steampackActive);
			EXPECT_FLOAT_EQ(State().water, 50.0f);
			EXPECT_FLOAT_EQ(State().steam, 1.0f);
			// Six steps of 1/60 s use up the delay of 0.1 s free of charge; these two are the
			// first that cost. Each takes 0.1 water and 0.6 / 60 x 0.5 = 0.005 diesel, which
			// leaves 49.8 and 0.99.
			Fly(c, true, 2);
			EXPECT_NEAR(State().water, 50.0f - 2.0f * 6.0f * Dt, 1e-4f);
			EXPECT_NEAR(State().steam, 1.0f - 2.0f * 0.6f * Dt * 0.5f, 1e-6f);
			EXPECT_FLOAT_EQ(c.player->steampackTime, 0.1f);
		}

		TEST_F(SteamPackTest, OverheatShowsOnceUntilARestartWithDiesel)
		{
			Character c = SpawnFlyer(600.0f);
			State().steam = 0.001f;
			Fly(c, true, 3);
			EXPECT_EQ(Overheats(), 1u);
			EXPECT_FLOAT_EQ(State().steam, 0.0f);
			// Restarting on an empty tank shows nothing new.
			Fly(c, false);
			Fly(c, true);
			EXPECT_EQ(Overheats(), 1u);
			State().steam = 0.001f;
			// The released step ends the run, so the next one is a restart, this time with diesel
			// to burn: it empties the tank again and gives the second effect.
			Fly(c, false);
			Fly(c, true);
			EXPECT_EQ(Overheats(), 2u);
		}

		// At fall speed 0 the full thrust applies and the boost adds half, 3000 x 1.5 = 4500. At
		// 50 the counter thrust of 1000 applies instead and stays 1000 with the boost.
		TEST_F(SteamPackTest, BoostStrengthensThrustButNotTheCounterThrust)
		{
			struct Case
			{
				bool boost;
				float fallSpeed;
				int32_t moveX;
				fpVector2 acceleration;
			};
			const Case cases[] = {
				{false, 0.0f, 0, {0.0f, -3000.0f}},
				{true, 0.0f, 0, {0.0f, -4500.0f}},
				{false, 50.0f, 0, {0.0f, -1000.0f}},
				{true, 50.0f, 0, {0.0f, -1000.0f}},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(std::to_string(c.boost) + " " + std::to_string(c.fallSpeed));
				if (c.boost)
					Own("steampack.boost");
				else
					Lose("steampack.boost");
				Character flyer = SpawnFlyer(600.0f);
				flyer.physics->motion.velocity = {0.0f, c.fallSpeed};
				Fly(flyer, true);
				EXPECT_FLOAT_EQ(flyer.physics->motion.acceleration.y, c.acceleration.y);
				// Out of the way of the next case.
				flyer.player->movementDisabled = true;
			}
		}

		TEST_F(SteamPackTest, BoostStrengthensSideThrust)
		{
			Character c = SpawnFlyer(600.0f);
			// Measures one held step, then releases the button for a step so that the next call
			// starts the pack afresh. The acceleration is read before that release.
			const auto side = [&] {
				c.movement->moveInput = {1, 0};
				Fly(c, true);
				const float withMove = c.physics->motion.acceleration.x;
				Fly(c, false);
				return withMove;
			};
			const float plain = side();
			Own("steampack.boost");
			const float boosted = side();
			// The walking part is the same both times; the steam part grows.
			EXPECT_NEAR(boosted - plain, 0.5f * 500.0f, 1e-2f);
		}

		TEST_F(SteamPackTest, FeatherFallHoversOnAnEmptyTankAndBurnsTheRest)
		{
			Own("steampack.feather_fall");
			Character c = SpawnFlyer(600.0f);
			State().steam = 0.001f;
			// The 0.001 left is below the 0.005 of one paid step, so the hover of 800 already
			// replaces the full thrust of 3000 in this step.
			Fly(c, true);
			EXPECT_TRUE(c.player->steampackActive);
			EXPECT_FLOAT_EQ(c.physics->motion.acceleration.y, -800.0f);
			// Once overheated a small rest is burnt by the hover at once.
			State().steam = 0.003f;
			Fly(c, true);
			EXPECT_FLOAT_EQ(State().steam, 0.0f);
			// Falling fast the hover pushes harder.
			c.physics->motion.velocity.y = 150.0f;
			Fly(c, true);
			EXPECT_FLOAT_EQ(c.physics->motion.acceleration.y, -1200.0f);
			EXPECT_TRUE(c.player->steampackActive);
		}

		// An empty tank ends a run only on the ground: the last two cases differ in nothing but
		// the ground contact. With diesel and a held button, touching the ground leaves the pack
		// running.
		TEST_F(SteamPackTest, LadderOrReleaseStopsItAndLandingOnlyWithoutFuelOrButton)
		{
			struct Case
			{
				const char* what;
				bool held;
				bool onLadder;
				float diesel;
				bool onGround;
				bool active;
			};
			const Case cases[] = {
				{"fuelled on ground", true, false, 1.0f, true, true},
				{"fuelled in the air", true, false, 1.0f, false, true},
				{"released in the air", false, false, 1.0f, false, false},
				{"on a ladder", true, true, 1.0f, false, false},
				{"empty on ground", true, false, 0.0f, true, false},
				{"empty in the air", true, false, 0.0f, false, true},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				Character flyer = SpawnFlyer(600.0f);
				// Puts the pack in mid-use, halfway through the cost delay, so the step shows
				// whether a running pack goes on, not whether it starts.
				flyer.player->steampackActive = true;
				flyer.player->steampackTime = 0.05f;
				State().steam = c.diesel;
				if (c.onLadder)
					flyer.player->ladder = SpawnLadder(flyer.entity->position).id;
				// Touching the ground since the last step.
				flyer.movement->onGround = c.onGround;
				flyer.movement->stepped = false;
				Fly(flyer, c.held);
				EXPECT_EQ(flyer.player->steampackActive, c.active);
				// Out of the way of the next case.
				flyer.player->movementDisabled = true;
			}
		}

		TEST_F(SteamPackTest, HookJumpOrLiquidKeepsItFromStarting)
		{
			struct Case
			{
				const char* what;
				float hookJumpTime;
				bool inLiquid;
				bool starts;
			};
			const Case cases[] = {
				{"free", 0.0f, false, true},
				{"hook jump", 0.2f, false, false},
				{"in liquid", 0.0f, true, false},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				Character flyer = SpawnFlyer(600.0f);
				flyer.player->hookJumpTime = c.hookJumpTime;
				flyer.physics->liquid = c.inLiquid ? flyer.entity->id : 0;
				Fly(flyer, true);
				EXPECT_EQ(flyer.player->steampackActive, c.starts);
				flyer.physics->liquid = 0;
				// Out of the way of the next case.
				flyer.player->movementDisabled = true;
			}
		}
	}
}
