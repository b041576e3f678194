#include "Code/Game/Simulators/GoldenTrace.h"
#include "PlayerEconomyFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace vek::test
{
	namespace
	{
		// Ten seconds of a scripted flight through the player's input
		// handling, its update and the movement and physics steps: a jump
		// held into the steam pack with the boost and the feather fall, the
		// diesel running out mid-air, the hover, a landing, the recharge on
		// the ground, and a second short flight. Every step's position,
		// velocity, water, diesel and pack flags go into one CRC-32, so any
		// change to the rules shows as a new value.
		class PlayerFlightGoldenTest : public PlayerEconomyTest
		{
		protected:
			template<class T>
			void Add(const T& value)
			{
				trace_.Add(value);
			}

			static UserInput Script(int step)
			{
				UserInput input;
				const auto hold = [&](const char* action, int from, int to) { HoldDuring(input, step, action, from, to); };
				hold("jump", 20, 260);
				hold("move_right", 60, 140);
				hold("move_left", 200, 240);
				hold("jump", 420, 470);
				return input;
			}

			GoldenTrace trace_;
		};

		TEST_F(PlayerFlightGoldenTest, ScriptedFlightGivesThePinnedTrace)
		{
			Own("steampack");
			Own("steampack.boost");
			Own("steampack.feather_fall");
			Character player = SpawnAlive(600.0f);
			PlayerMovementComponentDefinition& tuning = Tuning();
			tuning.steamPackAcceleration = 1600.0f;
			tuning.steamPackAccelerationCounter = 2200.0f;
			tuning.steamPackAccelerationX = 300.0f;
			tuning.steamPackAccelerationHover = 900.0f;
			tuning.steamPackAccelerationHoverCounter = 1300.0f;
			tuning.steamPackAccelerationHoverCounterThreshold = 80.0f;
			tuning.steamPackAccelerationHoverX = 150.0f;
			tuning.steamPackCostDelay = 0.1f;
			tuning.steamPackWaterUse = 2.0f;
			tuning.steamPackDieselUse = 0.8f;
			tuning.steamPackRefreshDelay = 0.5f;
			tuning.steamPackRefreshRate = 0.4f;
			tuning.steamPackFadeoutTime = 1.0f;
			State().water = 40.0f;
			State().steam = 0.6f;

			int overheats = 0;
			for (int step = 0; step < 600; ++step)
			{
				UserInput input = Script(step);
				Player().HandleInput(input);
				Update(Dt);
				level.Step(Dt);
				Add(player.entity->position.x);
				Add(player.entity->position.y);
				Add(player.physics->motion.velocity.x);
				Add(player.physics->motion.velocity.y);
				Add(State().water);
				Add(State().steam);
				Add(uint8_t((player.player->steampackActive ? 1 : 0) | (player.player->steampackThrusting ? 2 : 0) |
					(player.player->steampackOverheated ? 4 : 0) | (player.player->steampackInput ? 8 : 0) |
					(player.movement->onGround ? 16 : 0)));
				overheats += player.player->steampackOverheated ? 1 : 0;
			}

			// The flight did what it is meant to show: it ran dry in the air,
			// came down and filled up again on the ground.
			EXPECT_GT(overheats, 0);
			EXPECT_TRUE(player.movement->onGround);
			EXPECT_GT(State().steam, 0.0f);
			EXPECT_LT(State().water, 40.0f);
			EXPECT_EQ(trace_.Crc(), 0xFA120CFBu);
		}
	}
}
