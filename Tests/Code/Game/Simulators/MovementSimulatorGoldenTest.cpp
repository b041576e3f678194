#include "Common/Shared/Crc32.h"
#include "Game/Simulators/MovementSimulator.h"
#include "Game/World/LevelTilemap.h"
#include "Game/World/Tileset.h"
#include "MovementSimulatorFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace vek
{
	namespace
	{
		using test::MovementSimulatorTest;

		// Ten seconds of scripted play: the player walks, runs, jumps off a
		// ledge in the coyote time, buffers a jump, double jumps, wall jumps
		// off sinkstone and off rock, is knocked back and staggers; one actor
		// walks onto a ledge, another drifts in turbulence and hops. Every
		// step's positions, velocities and flags of the three go into one
		// CRC-32, so any change to the rules shows as a new value.
		class MovementGoldenTest : public MovementSimulatorTest
		{
		protected:
			void BuildLayout()
			{
				// A sinkstone wall at column 5 and a rock wall at column 17,
				// rows 7 to 11, and a one-tile ledge on the floor from column 10
				// to 12.
				auto tileset = std::make_shared<Tileset>();
				tileset->tiles.resize(3);
				tileset->tiles[1].specialTile = SpecialTileSinkstone;
				TilemapLayer& layer = *level.Level().level.layers[0];
				layer.tileset = tileset;
				layer.cells = std::make_unique<uint16_t[]>(std::size_t(layer.width * layer.height));
				for (int32_t y = 7; y <= 11; ++y)
				{
					layer.cells[std::size_t(y * layer.width + 5)] = 1;
					layer.cells[std::size_t(y * layer.width + 17)] = 2;
				}
				level.SetSolid(5, 7, 5, 11);
				level.SetSolid(17, 7, 17, 11);
				level.SetSolid(10, 11, 12, 11);
			}

			template<class T>
			void Add(const T& value)
			{
				const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
				record_.insert(record_.end(), bytes, bytes + sizeof(T));
			}
			void Record(const Character& c)
			{
				Add(c.entity->position.x);
				Add(c.entity->position.y);
				Add(c.physics->motion.velocity.x);
				Add(c.physics->motion.velocity.y);
				const uint8_t flags = uint8_t((c.movement->onGround ? 1 : 0) | (c.movement->jumping ? 2 : 0) |
					(c.movement->running ? 4 : 0) | (c.movement->movingToTarget ? 8 : 0));
				Add(flags);
			}

			std::vector<uint8_t> record_;
		};

		TEST_F(MovementGoldenTest, ScriptedPlayGivesThePinnedTrace)
		{
			BuildLayout();
			OwnUpgrade("double_jump");
			level.constants.knockbackMaxUpwardSpeed = 400.0f;

			Character player = SpawnStanding(CharacterType("golden player", Walker(), PlayerTuning()), 900.0f, true);
			Character walker = Spawn(CharacterType("golden walker", Walker()), {1300.0f, FloorTop - 120.0f});
			auto drifting = Walker();
			drifting->turbulence = {40.0f, 0.0f};
			drifting->turbulenceMax = {60.0f, 0.0f};
			drifting->jumpSound = InternString("golden_hop");
			Character drifter = SpawnStanding(CharacterType("golden drifter", drifting), 300.0f);
			drifter.movement->turbulencePhase = 0.25f;

			// Along the ledge and stopping at its far edge.
			walker.movement->movingToTarget = true;
			walker.movement->moveToStartX = 1300.0f;
			walker.movement->moveToTargetX = 1700.0f;
			walker.movement->moveToLastX = 1300.0f;
			walker.movement->moveToFacing = -1.0f;

			for (int step = 0; step < 600; ++step)
			{
				MovementComponent& m = *player.movement;
				PlayerMovementComponent& p = *player.player;
				// Presses on the given step, then holds for a few.
				auto jump = [&](int press, int hold) {
					if (step == press)
						m.jumpInput = true;
					if (step >= press && step < press + hold)
						p.jumpHeld = true;
				};
				if (step < 120)
				{
					// To the sinkstone wall, which refuses a jump from the
					// ground and from the air alike.
					m.moveInput = {step >= 66 && step < 80 ? 1 : -1, 0};
					jump(58, 4);
					jump(66, 12);
					jump(95, 4);
				}
				else if (step < 360)
				{
					// Running right: onto the ledge, a double jump, a coyote
					// jump off its end, another double jump, and off the rock
					// wall.
					m.moveInput = {1, 0};
					m.runInput = step < 340;
					jump(150, 12);
					jump(175, 6);
					jump(205, 4);
					jump(265, 12);
					jump(285, 10);
					jump(325, 15);
					jump(345, 10);
				}
				else if (step == 380)
					Movement().ApplyKnockback(player.entity->id, {-350.0f, -700.0f}, 0.15f, 0);
				else if (step >= 400 && step < 440)
				{
					// An earthquake shakes everybody.
					for (const Character* c : {&player, &walker, &drifter})
					{
						c->movement->staggerTime = 0.2f;
						c->movement->staggerAmplitude = 40.0f;
						c->movement->staggerRate = 90.0f;
						c->movement->groundShake = 0.3f;
					}
				}
				else if (step >= 460)
				{
					// Back left, with a press in the fall that waits for the
					// landing.
					m.moveInput = {-1, 0};
					jump(480, 12);
					jump(515, 20);
				}

				if (step % 90 == 45)
				{
					drifter.movement->jumpInput = true;
					drifter.movement->jumpStrength = 0.5f + 0.25f * float((step / 90) % 3);
				}

				level.Step(Dt);
				for (const Character* c : {&player, &walker, &drifter})
					Record(*c);
			}

			// The script must have done what it says.
			EXPECT_FALSE(level.fakes.level->tileHits.empty());
			EXPECT_FALSE(level.Level().audioRequests.empty());
			EXPECT_EQ(ComputeCrc32(record_.data(), record_.size()), 0xFBDBBEFBu);
		}
	}
}
