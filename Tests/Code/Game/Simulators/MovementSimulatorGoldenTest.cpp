#include "Game/Simulators/MovementSimulator.h"

#include "Common/Shared/Crc32.h"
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
				// A sinkstone wall at column 1 and a rock wall at column 18,
				// rows 5 to 11, and a ledge at row 9 from column 11 to 14.
				auto tileset = std::make_shared<Tileset>();
				tileset->tiles.resize(3);
				tileset->tiles[1].specialTile = SpecialTileSinkstone;
				TilemapLayer& layer = *level.Level().level.layers[0];
				layer.tileset = tileset;
				layer.cells = std::make_unique<uint16_t[]>(std::size_t(layer.width * layer.height));
				for (int32_t y = 5; y <= 11; ++y)
				{
					layer.cells[std::size_t(y * layer.width + 1)] = 1;
					layer.cells[std::size_t(y * layer.width + 18)] = 2;
				}
				level.SetSolid(1, 5, 1, 11);
				level.SetSolid(18, 5, 18, 11);
				level.SetSolid(11, 9, 14, 9);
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
			Character walker = SpawnStanding(CharacterType("golden walker", Walker()), 1150.0f);
			auto drifting = Walker();
			drifting->turbulence = {40.0f, 0.0f};
			drifting->turbulenceMax = {60.0f, 0.0f};
			drifting->jumpSound = InternString("golden_hop");
			Character drifter = SpawnStanding(CharacterType("golden drifter", drifting), 600.0f);
			drifter.movement->turbulencePhase = 0.25f;

			walker.movement->movingToTarget = true;
			walker.movement->moveToStartX = 1150.0f;
			walker.movement->moveToTargetX = 1500.0f;
			walker.movement->moveToLastX = 1150.0f;

			for (int step = 0; step < 600; ++step)
			{
				MovementComponent& m = *player.movement;
				PlayerMovementComponent& p = *player.player;
				auto jump = [&](bool press) {
					m.jumpInput = m.jumpInput || press;
					p.jumpHeld = true;
				};
				if (step < 60)
					m.moveInput = {1, 0};
				else if (step < 120)
				{
					// Running at the rock wall, then up it.
					m.moveInput = {1, 0};
					m.runInput = true;
					if (step >= 100 && step < 112)
						jump(step == 100 || step == 110);
				}
				else if (step < 240)
				{
					// Back left, a double jump on the way, to the sinkstone wall.
					m.moveInput = {-1, 0};
					m.runInput = step < 200;
					if (step >= 150 && step < 160)
						jump(step == 150 || step == 158);
					if (step >= 215 && step < 235)
						jump(step == 215 || step == 228);
				}
				else if (step == 260)
					Movement().ApplyKnockback(player.entity->id, {350.0f, -700.0f}, 0.15f, 0);
				else if (step >= 300 && step < 340)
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
				else if (step >= 360 && step < 460)
				{
					// Onto the ledge, off its far end, a jump pressed late in
					// the fall that waits for the landing.
					m.moveInput = {1, 0};
					if (step >= 370 && step < 380)
						jump(step == 370);
					if (step >= 430 && step < 445)
						jump(step == 430);
				}
				else if (step >= 480 && step < 540)
					m.moveInput = {-1, 0};

				if (step % 90 == 45)
				{
					drifter.movement->jumpInput = true;
					drifter.movement->jumpStrength = 0.5f + 0.25f * float((step / 90) % 3);
				}
				if (step == 330)
				{
					walker.movement->movingToTarget = true;
					walker.movement->moveToStartX = walker.entity->position.x;
					walker.movement->moveToTargetX = 700.0f;
					walker.movement->moveToLastX = walker.entity->position.x;
					walker.movement->moveToFacing = 1.0f;
				}

				level.Step(Dt);
				for (const Character* c : {&player, &walker, &drifter})
					Record(*c);
			}

			// The script must have done what it says.
			EXPECT_FALSE(level.fakes.level->tileHits.empty());
			EXPECT_FALSE(level.Level().audioRequests.empty());
			EXPECT_EQ(ComputeCrc32(record_.data(), record_.size()), 0u);
		}
	}
}
