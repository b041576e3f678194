#include "Common/Shared/Crc32.h"
#include "Game/Definitions/LadderComponentDefinition.h"
#include "Game/Definitions/ProjectileComponentDefinition.h"
#include "Game/Definitions/PushComponentDefinition.h"
#include "Game/Entities/LadderComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Entities/PushComponent.h"
#include "Game/Simulators/Combat/DamageRequest.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/World/Level/LevelTilemap.h"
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
		using test::TestLevelWorld;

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
	
		// Ten seconds of the player's other moves on a layout of their own:
		// up a ladder and off its top onto a platform, a hook into a wall with
		// an air hook, the reel, a charged hook jump back, and an upward dash;
		// meanwhile a block is hit off a ledge, shakes, falls, and is hit again
		// along the floor. Every step's positions, velocities and flags of the
		// player and the block go into one CRC-32.
		class MovementExtrasGoldenTest : public MovementGoldenTest
		{
		protected:
			static constexpr float PlatformTop = 1040.0f;

			void BuildExtrasLayout()
			{
				// A ledge on the floor from column 10 to 13 and a wall at
				// column 16, rows 5 to 11.
				level.SetSolid(10, 11, 13, 11);
				level.SetSolid(16, 5, 16, 11);
				// A ladder at x 300 from the floor up to y 940 and a platform
				// to its right at y 1040, clear of the climbing body.
				auto ladderBody = TestLevelWorld::Body(CollisionType::Ladder, 0, {-20.0f, -500.0f, 40.0f, 500.0f});
				ladderBody->gravityMultiplier = 0.0f;
				level.Spawn(level.Define("golden ladder",
								{{PhysicsComponent::ComponentTypeIndex, ladderBody},
									{LadderComponent::ComponentTypeIndex, std::make_shared<LadderComponentDefinition>()}}),
					{300.0f, FloorTop});
				level.Physics().CreateStaticSolids({fpRect{321.0f, PlatformTop, 400.0f, 40.0f}});
			}

			void RecordPlayer(const Character& c)
			{
				Record(c);
				const PlayerMovementComponent& p = *c.player;
				const uint8_t flags = uint8_t((p.ladder != 0 ? 1 : 0) | (p.hookAttached ? 2 : 0) |
					(p.hookReached ? 4 : 0) | (p.hookJumpTime > 0.0f ? 8 : 0) |
					(p.pushDirection != (iVector2{0, 0}) ? 16 : 0));
				Add(flags);
				Add(p.hookJumpCharge);
			}

			void RecordBlock(const Entity& entity, const PushComponent& block)
			{
				Add(entity.position.x);
				Add(entity.position.y);
				Add(TestLevelWorld::PhysicsOf(entity).motion.velocity.x);
				Add(TestLevelWorld::PhysicsOf(entity).motion.velocity.y);
				Add(block.moveDirection.x);
				Add(block.moveDirection.y);
				Add(block.fallDelay);
				Add(uint8_t(block.grounded ? 1 : 0));
			}
		};

		TEST_F(MovementExtrasGoldenTest, ScriptedPlayGivesThePinnedTrace)
		{
			BuildExtrasLayout();
			OwnUpgrade("hook_jump");

			auto tuning = PlayerTuning();
			tuning->climbSpeed = 300.0f;
			tuning->hookSpeedStart = 300.0f;
			tuning->hookSpeedEnd = 900.0f;
			tuning->hookTopSpeedTime = 0.4f;
			tuning->hookAcceleration = 4000.0f;
			tuning->hookPerpProportional = 6.0f;
			tuning->hookPerpIntegral = 0.5f;
			tuning->hookPerpDerivative = 0.01f;
			tuning->hookPerpMaxError = 60.0f;
			tuning->hookReleaseTime = 1.0f;
			tuning->hookJumpChargeMin = 0.2f;
			tuning->hookJumpChargeMax = 1.2f;
			tuning->hookJumpDistanceMax = 600.0f;
			tuning->hookJumpSpeed = 1500.0f;
			tuning->hookJumpVerticalSpeedCap = 300.0f;
			Character player = SpawnStanding(CharacterType("golden climber", Walker(), tuning), 300.0f, true);

			auto push = std::make_shared<PushComponentDefinition>();
			push->velocity = {300.0f, 700.0f};
			push->easeBackVelocity = {3.0f, 0.0f};
			push->collideEffect = InternString("golden_block_land");
			push->fallShakeSound = InternString("golden_block_shake");
			auto blockBody = TestLevelWorld::Body(CollisionType::Block, CollisionType::Hard, {-60.0f, -120.0f, 120.0f, 120.0f});
			blockBody->gravityMultiplier = 0.0f;
			blockBody->sweepTest = true;
			Entity& blockEntity = level.Spawn(level.Define("golden block",
												  {{PhysicsComponent::ComponentTypeIndex, blockBody},
													  {PushComponent::ComponentTypeIndex, push}}),
				{1400.0f, FloorTop - 120.0f});
			PushComponent& block = *blockEntity.GetComponentIfPresent<PushComponent>();

			auto hookBody = TestLevelWorld::Body(CollisionType::Projectile, 0, {-5.0f, -5.0f, 10.0f, 10.0f});
			hookBody->gravityMultiplier = 0.0f;
			const EntityDefinition& hookType = level.Define("golden hook",
				{{PhysicsComponent::ComponentTypeIndex, hookBody},
					{ProjectileComponent::ComponentTypeIndex, std::make_shared<ProjectileComponentDefinition>()}});

			auto hitBlock = [&](float x) {
				DamageRequest hit;
				hit.damage.amount = 1.0f;
				hit.direction = {x, 0.0f};
				Movement().OnPushBlockHit(block, hit);
			};

			int chargeSteps = 0;
			bool climbed = false;
			bool stepping = false;
			bool hooked = false;
			for (int step = 0; step < 600; ++step)
			{
				MovementComponent& m = *player.movement;
				PlayerMovementComponent& p = *player.player;
				const float feet = player.entity->position.y;
				if (step >= 10 && !climbed)
				{
					// Up the ladder until the feet are above the platform, then
					// sideways onto it.
					stepping = stepping || feet < PlatformTop - 10.0f || step >= 200;
					if (!stepping)
						m.moveInput = {0, -1};
					else
					{
						m.moveInput = {1, 0};
						climbed = player.entity->position.x > 480.0f;
					}
				}
				if (step == 30)
					hitBlock(1.0f);
				if (climbed && !hooked && step >= 200)
				{
					// An air hook straight into the wall at the body's height.
					hooked = true;
					const fpVector2 centre{player.entity->position.x, player.entity->position.y - 40.0f};
					Entity& hook = level.Spawn(hookType, {1912.0f, centre.y});
					Movement().SetHook(p, hook.id, {1.0f, 0.0f});
					p.hookLock = true;
					hook.GetComponentIfPresent<ProjectileComponent>()->stuck = true;
				}
				// Charged for 0.8 s at the hook, then let go: the hook jump.
				if (p.hookReached && p.hook != 0 && chargeSteps < 48)
				{
					p.jumpHeld = true;
					++chargeSteps;
				}
				if (step == 420)
				{
					p.pushDirection = {0, -1};
					p.pushTimer = 0.15f;
				}
				// Along the floor into the wall.
				if (step == 500 && block.grounded)
					hitBlock(1.0f);

				level.Step(Dt);
				RecordPlayer(player);
				RecordBlock(blockEntity, block);
			}

			// The script must have done what it says.
			EXPECT_TRUE(climbed);
			EXPECT_TRUE(hooked);
			EXPECT_EQ(chargeSteps, 48);
			EXPECT_FALSE(level.health->areas.empty()) << "the hook jump and the dash swept for damage";
			ASSERT_FALSE(level.birth->spawns.empty());
			EXPECT_EQ(level.birth->spawns.front().type, "golden_block_land");
			EXPECT_EQ(ComputeCrc32(record_.data(), record_.size()), 0x96AADC24u);
		}
	}
}
