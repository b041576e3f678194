#include "Code/Game/Simulators/GoldenTrace.h"
#include "PlayerSimulatorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace vek::test
{
	namespace
	{
		// Ten seconds of scripted controls through the player's input handling
		// and the movement and physics steps: walking both ways, running with
		// the boots, short and long jumps, looking up and down, aiming on
		// diagonals and tool presses (a press in a menu that stays held, then
		// real ones). The steam pack is not owned, so its request stays
		// clear. Every step's flags, requests, position and velocity go into
		// one CRC-32, so any change to the rules shows as a new value.
		class PlayerGoldenTest : public PlayerSimulatorTest
		{
		protected:
			template<class T>
			void Add(const T& value)
			{
				trace_.Add(value);
			}

			// The controls of one step.
			UserInput Script(int step) const
			{
				UserInput input;
				const auto hold = [&](const char* action, int from, int to) { HoldDuring(input, step, action, from, to); };
				hold("move_right", 10, 130);
				hold("run", 60, 130);
				hold("jump", 80, 84);
				hold("jump", 100, 125);
				hold("move_up", 140, 170);
				hold("move_right", 150, 165);
				hold("move_left", 180, 320);
				hold("jump", 200, 230);
				hold("move_down", 240, 260);
				// Held since before the first step, as after a menu: no swing.
				if (step < 40)
					InputHandler::FindOrAddAction(input, "tool_pickaxe").flags = ActionDown | ActionDigital;
				hold("tool_pickaxe", 330, 360);
				hold("tool_jackhammer", 370, 380);
				hold("move_right", 400, 560);
				hold("run", 420, 560);
				hold("jump", 450, 470);
				hold("jump", 500, 503);
				hold("tool_pickaxe", 520, 530);
				return input;
			}

			GoldenTrace trace_;
		};

		TEST_F(PlayerGoldenTest, ScriptedControlsGiveThePinnedTrace)
		{
			Own("run_boots");
			Own("pickaxe");
			Own("jackhammer");
			Character player = SpawnPlayer(600.0f);
			Player().RefreshUpgrades();

			for (int step = 0; step < 600; ++step)
			{
				UserInput input = Script(step);
				Player().HandleInput(input);
				Add(Player().inputFlags);
				Add(Player().toolButtonsHeld);
				Add(player.movement->moveInput.x);
				Add(player.movement->moveInput.y);
				Add(uint8_t((player.movement->jumpInput ? 1 : 0) | (player.movement->runInput ? 2 : 0) |
					(player.player->jumpHeld ? 4 : 0) | (player.player->steampackInput ? 8 : 0)));
				Add(player.player->fourWayDirection.x);
				Add(player.player->fourWayDirection.y);
				Add(player.player->controlDirection.x);
				Add(player.player->controlDirection.y);
				level.Step(Dt);
				Add(player.entity->position.x);
				Add(player.entity->position.y);
				Add(player.physics->motion.velocity.x);
				Add(player.physics->motion.velocity.y);
				Add(uint8_t((player.movement->onGround ? 1 : 0) | (player.movement->jumping ? 2 : 0) |
					(player.movement->running ? 4 : 0)));
			}

			// The tools swung only after real presses.
			const std::vector<std::string> attacks = Attacks();
			EXPECT_EQ(std::count(attacks.begin(), attacks.end(), "pickaxe"), 40);
			EXPECT_EQ(std::count(attacks.begin(), attacks.end(), "jackhammer"), 10);
			EXPECT_EQ(trace_.Crc(), 0xA035FDEBu);
		}
	}
}
