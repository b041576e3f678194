/*
 * Puts a player and a hook that is already in place into a test level, runs the movement pass, and
 * checks the pull along the line, the reasons a hook is let go, the hook jump's charge and flight,
 * and the timed dash. The fixture owns one tuning, which a test edits before it spawns its player.
 * Most tests write the player's state straight into its component, run an update, then read back
 * velocities, timers and what the fakes recorded. Where the body has to travel, the tests step the
 * whole level instead of calling UpdateMovement.
 */
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Definitions/ActorComponentDefinition.h"
#include "Game/Definitions/ProjectileComponentDefinition.h"
#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "MovementSimulatorFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		using test::MovementSimulatorTest;
		using test::TestLevelWorld;

		// The player (40 × 80) and its hook, a 10 × 10 projectile that floats
		// where it is put. The hook origin offsets are all zero, so the hook
		// line starts at the body's centre.
		class HookTest : public MovementSimulatorTest
		{
		protected:
			HookTest()
			{
				tuning_ = PlayerTuning();
				tuning_->hookSpeedStart = 200.0f;
				tuning_->hookSpeedEnd = 600.0f;
				tuning_->hookTopSpeedTime = 0.5f;
				tuning_->hookAcceleration = 3000.0f;
				tuning_->hookPerpMaxError = 40.0f;
				tuning_->hookReleaseTime = 1.0f;
				tuning_->hookJumpChargeMin = 0.2f;
				tuning_->hookJumpChargeMax = 1.2f;
				// At a speed of 1500 the full distance takes 1200 / 1500 = 0.8 s. The charge range
				// from 0.2 to 1.2 is one second wide, so half a charge is 0.7.
				tuning_->hookJumpDistanceMax = 1200.0f;
				tuning_->hookJumpSpeed = 1500.0f;
				tuning_->hookJumpVerticalSpeedCap = 300.0f;
				auto body = TestLevelWorld::Body(CollisionType::Projectile, 0, {-5.0f, -5.0f, 10.0f, 10.0f});
				body->gravityMultiplier = 0.0f;
				hookType_ = &level.Define("hook",
					{{PhysicsComponent::ComponentTypeIndex, body},
						{ProjectileComponent::ComponentTypeIndex, std::make_shared<ProjectileComponentDefinition>()}});
			}

			Character SpawnPlayer(const fpVector2& position, bool onGround)
			{
				Character c = Spawn(CharacterType("hooker" + std::to_string(++types_), Walker(), tuning_), position, true);
				c.movement->onGround = onGround;
				return c;
			}

			// The bounds are relative to the position, which lies at the feet: a player 80 tall at
			// y 800 has its centre at y 760.
			static fpVector2 CentreOf(const Character& c)
			{
				const Entity& e = *c.entity;
				return {e.position.x + e.bounds.x + e.bounds.width * 0.5f,
					e.position.y + e.bounds.y + e.bounds.height * 0.5f};
			}

			// A hook at the point fired along the direction; stuck makes it hold.
			ProjectileComponent& Fire(
				Character& c, const fpVector2& point, const fpVector2& direction, bool stuck, bool airHook = false)
			{
				Entity& hook = level.Spawn(*hookType_, point);
				Movement().SetHook(*c.player, hook.id, direction);
				c.player->hookLock = airHook;
				ProjectileComponent& projectile = *hook.GetComponentIfPresent<ProjectileComponent>();
				projectile.stuck = stuck;
				return projectile;
			}

			int SmokePuffs() const
			{
				return int(std::count_if(level.birth->spawns.begin(), level.birth->spawns.end(),
					[](const auto& s) { return s.type == "effect_steampack_smoke"; }));
			}

			// The requests pile up in the level state, so this is a running total over the test,
			// not a count per step.
			int ReelSounds() const
			{
				const auto& requests = level.world->levelState.audioRequests;
				return int(std::count_if(requests.begin(), requests.end(),
					[](const LevelState::AudioRequest& r) { return r.cue.ToStdString() == "player_hook_reel"; }));
			}

			std::shared_ptr<PlayerMovementComponentDefinition> tuning_;
			EntityDefinition* hookType_ = nullptr;
			int types_ = 0;
		};

		TEST_F(HookTest, AnAirHookHoldsAFallingPlayerStillUntilItHoldsOrDies)
		{
			Character c = SpawnPlayer({300.0f, 800.0f}, false);
			c.physics->motion.velocity = {50.0f, 400.0f};
			ProjectileComponent& hook = Fire(c, {800.0f, 760.0f}, {1.0f, 0.0f}, false, true);
			const fpVector2 start = c.entity->position;
			// Twenty steps are a third of a second: unheld, the starting velocity alone would
			// carry the player about 17 to the right and 133 down.
			for (int i = 0; i < 20; ++i)
				level.Step(Dt);
			EXPECT_NEAR(c.entity->position.x, start.x, 0.01f);
			EXPECT_NEAR(c.entity->position.y, start.y, 0.01f);
			EXPECT_EQ(ReelSounds(), 0);

			// It holds: the reel starts, and the pull takes the player along.
			hook.stuck = true;
			level.Step(Dt);
			EXPECT_GT(c.physics->motion.velocity.x, 0.0f);
			EXPECT_EQ(ReelSounds(), 1);
			for (int i = 0; i < 10; ++i)
				level.Step(Dt);
			EXPECT_EQ(ReelSounds(), 1) << "once per hook";

			// A new hook reels once more.
			Fire(c, {900.0f, 760.0f}, {1.0f, 0.0f}, true);
			UpdateMovement();
			EXPECT_EQ(ReelSounds(), 2);
		}

		TEST_F(HookTest, ADeadAirHookOrOneFromTheGroundLeavesTheFallAlone)
		{
			Character air = SpawnPlayer({300.0f, 800.0f}, false);
			air.physics->motion.velocity = {0.0f, 400.0f};
			ProjectileComponent& hook = Fire(air, {800.0f, 760.0f}, {1.0f, 0.0f}, false, true);
			// A returning hook no longer holds the player although hookLock is still set, so the
			// fall speed must come through the update unchanged.
			hook.returning = true;
			UpdateMovement();
			EXPECT_FLOAT_EQ(air.physics->motion.velocity.y, 400.0f);

			Character ground = SpawnStanding(CharacterType("grounded", Walker(), tuning_), 1200.0f, true);
			ground.physics->motion.velocity = {0.0f, 0.0f};
			Fire(ground, {1600.0f, 1400.0f}, {1.0f, 0.0f}, false, true);
			ground.movement->moveInput = {1, 0};
			UpdateMovement();
			EXPECT_FLOAT_EQ(ground.physics->motion.velocity.y, 0.0f);
			EXPECT_FLOAT_EQ(ground.physics->motion.acceleration.x, 0.0f) << "the move input is dropped";
		}

		// The limit is checked against the part of the velocity that points along the line. In the
		// sideways case the whole velocity is far above 600, yet only its 150 along the line
		// counts against the 200.
		TEST_F(HookTest, ThePullLimitIsComparedAlongTheLineOnly)
		{
			struct Case
			{
				const char* name;
				float topSpeedTime;
				fpVector2 velocity;
				bool accelerates;
			};
			// Start limit 200, end limit 600, the hook straight to the right.
			const Case cases[] = {
				{"slower than the start limit", 0.5f, {150.0f, 0.0f}, true},
				{"faster than the start limit", 0.5f, {250.0f, 0.0f}, false},
				{"fast sideways only", 0.5f, {150.0f, 900.0f}, true},
				{"no ramp takes the end limit at once", 0.0f, {250.0f, 0.0f}, true},
				{"no ramp, faster than the end limit", -1.0f, {650.0f, 0.0f}, false},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				// Zero and negative times both mean no ramp: the limit is then 600 from the first
				// update, so 250 still gains speed and 650 does not.
				tuning_->hookTopSpeedTime = c.topSpeedTime;
				Character player = SpawnPlayer({300.0f, 800.0f}, false);
				const fpVector2 centre = CentreOf(player);
				Fire(player, {centre.x + 600.0f, centre.y}, {1.0f, 0.0f}, true);
				player.physics->motion.velocity = c.velocity;
				UpdateMovement();
				// With an acceleration of 3000 one step of 1/60 s adds 50. A player above the
				// limit gains nothing and, as 250 and 650 show, is not braked either.
				const float gained = player.physics->motion.velocity.x - c.velocity.x;
				if (c.accelerates)
					EXPECT_NEAR(gained, 3000.0f * Dt, 0.01f);
				else
					EXPECT_NEAR(gained, 0.0f, 0.01f);
				EXPECT_TRUE(std::isfinite(player.physics->motion.velocity.x));
				level.Remove(player.entity->id, 1);
			}
		}

		TEST_F(HookTest, ABlockedOrBentLineLetsGo)
		{
			// A wall of tiles between the player and the hook.
			level.SetSolid(6, 5, 6, 7);
			// Tiles are 120 square, so the wall fills x 720 to 840 and y 600 to 960; the line at y
			// 760 from about x 300 to 900 has to cross it.
			Character blocked = SpawnPlayer({300.0f, 800.0f}, false);
			fpVector2 centre = CentreOf(blocked);
			const EntityId blockedHook = Fire(blocked, {centre.x + 600.0f, centre.y}, {1.0f, 0.0f}, true).GetEntityId();
			UpdateMovement();
			const auto& returned = level.fakes.projectile->returnedHooks;
			EXPECT_NE(std::find(returned.begin(), returned.end(), blockedHook), returned.end());

			// 50 off a line that allows 40.
			Character bent = SpawnPlayer({300.0f, 400.0f}, false);
			// This line runs at about y 360, above the wall that starts at y 600, so only the bend
			// can be the reason for the return.
			centre = CentreOf(bent);
			const EntityId bentHook = Fire(bent, {centre.x + 300.0f, centre.y + 50.0f}, {1.0f, 0.0f}, true).GetEntityId();
			UpdateMovement();
			EXPECT_NE(std::find(returned.begin(), returned.end(), bentHook), returned.end());
		}

		TEST_F(HookTest, TheLineCorrectionSteersBackTowardsTheLine)
		{
			tuning_->hookPerpProportional = 10.0f;
			Character c = SpawnPlayer({300.0f, 400.0f}, false);
			const fpVector2 centre = CentreOf(c);
			// The hook point lies 20 below the line to the right.
			Fire(c, {centre.x + 300.0f, centre.y + 20.0f}, {1.0f, 0.0f}, true);
			c.physics->motion.velocity = {0.0f, 0.0f};
			UpdateMovement();
			// The error is signed: y grows downwards, so a hook point below the line gives a
			// positive error and a downward push. At 20 it stays under the 40 allowed, so the hook
			// keeps holding.
			EXPECT_FLOAT_EQ(c.player->steeringErrors[0], 20.0f);
			EXPECT_GT(c.physics->motion.velocity.y, 0.0f);

			// The collision code asks for one step without it.
			c.player->skipHookSteering = true;
			// The update uses the flag up itself, so one request skips one update.
			UpdateMovement();
			EXPECT_FALSE(c.player->skipHookSteering);
			EXPECT_FLOAT_EQ(c.player->steeringErrors[1], 0.0f) << "no step of the controller ran";
		}

		// The player stands at the hook, which holds; the upgrade lets it charge.
		class HookJumpTest : public HookTest
		{
		protected:
			// Hook point and body centre coincide, so no line is left to pull along. The direction
			// still matters, because a hook jump flies against it: fired to the right, the player
			// leaves to the left.
			Character SpawnAtHook()
			{
				Character c = SpawnPlayer({600.0f, 800.0f}, false);
				Fire(c, CentreOf(c), {1.0f, 0.0f}, true);
				return c;
			}

			// Holds jump for the steps, then lets go for one.
			void Charge(const Character& c, int steps)
			{
				for (int i = 0; i < steps; ++i)
				{
					c.player->jumpHeld = true;
					UpdateMovement();
				}
			}
		};

		TEST_F(HookJumpTest, TheFlightTimeFollowsTheCharge)
		{
			OwnUpgrade("hook_jump");
			struct Case
			{
				const char* name;
				float charge;
				float flight;
			};
			// The flight is the charged share of the distance divided by the speed. For 0.7 the
			// share is (0.7 - 0.2) / (1.2 - 0.2) = 0.5, so 600 units at 1500 take 0.4 s.
			const Case cases[] = {
				{"below the minimum only clears the charge", 0.1f, 0.0f},
				{"full charge", 1.2f, 1200.0f / 1500.0f},
				{"half way", 0.7f, 0.5f * 1200.0f / 1500.0f},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				Character player = SpawnAtHook();
				const EntityId hook = player.player->hook;
				// Writing the charge and a released button gives the update in which the player
				// lets go, without holding jump for up to 1.2 s first.
				player.player->hookJumpCharge = c.charge;
				player.player->jumpHeld = false;
				UpdateMovement();
				EXPECT_FLOAT_EQ(player.player->hookJumpCharge, 0.0f);
				if (c.flight == 0.0f)
				{
					EXPECT_FLOAT_EQ(player.player->hookJumpTime, 0.0f);
					EXPECT_EQ(player.player->hook, hook);
				}
				else
				{
					// The first step of the flight has run.
					EXPECT_NEAR(player.player->hookJumpTime, c.flight - Dt, 1e-5f);
					EXPECT_EQ(player.player->hook, 0u);
					EXPECT_FLOAT_EQ(player.physics->motion.velocity.x, -1500.0f);
					EXPECT_FLOAT_EQ(player.physics->motion.velocity.y, 0.0f);
				}
				level.Remove(player.entity->id, 1);
			}
		}

		TEST_F(HookJumpTest, AFlightEndsWithACappedRise)
		{
			Character c = SpawnAtHook();
			c.player->hookJumpDirection = {0.0f, -1.0f};
			// The half step keeps rounding from deciding the outcome: after two updates half a
			// step is left, and the third one ends the flight.
			c.player->hookJumpTime = 2.5f * Dt;
			UpdateMovement();
			UpdateMovement();
			EXPECT_FLOAT_EQ(c.physics->motion.velocity.y, -1500.0f);
			UpdateMovement();
			EXPECT_FLOAT_EQ(c.player->hookJumpTime, 0.0f);
			EXPECT_EQ(c.player->hookJumpDirection, (fpVector2{0.0f, 0.0f}));
			EXPECT_FLOAT_EQ(c.physics->motion.velocity.y, -300.0f);
		}

		TEST_F(HookJumpTest, TheChargeSmokeComesFasterAsTheChargeGrows)
		{
			OwnUpgrade("hook_jump");
			struct Case
			{
				const char* name;
				float chargeMax;
				float startCharge;
				int steps;
				int puffs;
			};
			// The step counts fall between two puffs so that rounding cannot change the result:
			// 110 steps are 1.83 s or 3.7 intervals of 0.5 s, and 84 steps are 1.4 s or 9.3
			// intervals of 0.15 s.
			const Case cases[] = {
				// A maximum far off keeps the ratio near 0: one puff per 0.5 s.
				{"just above the minimum", 1000.0f, 0.2001f, 110, 3},
				// Held at full charge: one per 0.15 s.
				{"full charge", 1.2f, 1.2f, 84, 9},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				tuning_->hookJumpChargeMax = c.chargeMax;
				Character player = SpawnAtHook();
				player.player->hookJumpCharge = c.startCharge;
				level.birth->spawns.clear();
				Charge(player, c.steps);
				EXPECT_EQ(SmokePuffs(), c.puffs);
				level.Remove(player.entity->id, 1);
			}
		}

		// Each row has a zero or negative divisor: the charged share divides by maximum minus
		// minimum, the flight time by the speed.
		TEST_F(HookJumpTest, ATuningWithoutRoomForAChargeGivesNoHookJump)
		{
			OwnUpgrade("hook_jump");
			struct Case
			{
				const char* name;
				float chargeMin;
				float chargeMax;
				float speed;
			};
			const Case cases[] = {
				{"maximum equals minimum", 0.5f, 0.5f, 1500.0f},
				{"maximum below minimum", 0.5f, 0.2f, 1500.0f},
				{"no speed", 0.2f, 1.2f, 0.0f},
				{"negative speed", 0.2f, 1.2f, -10.0f},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				tuning_->hookJumpChargeMin = c.chargeMin;
				tuning_->hookJumpChargeMax = c.chargeMax;
				tuning_->hookJumpSpeed = c.speed;
				Character player = SpawnAtHook();
				level.birth->spawns.clear();
				// 90 steps are 1.5 s, longer than the largest maximum of 1.2, so a charge that was
				// wrongly allowed would be full by now and would smoke.
				Charge(player, 90);
				EXPECT_EQ(SmokePuffs(), 0);
				// Letting go is what launches a jump, so the check of the flight time needs this
				// extra update.
				player.player->jumpHeld = false;
				UpdateMovement();
				EXPECT_FLOAT_EQ(player.player->hookJumpTime, 0.0f);
				EXPECT_NE(player.player->hook, 0u);
				EXPECT_TRUE(std::isfinite(player.physics->motion.velocity.x));
				level.Remove(player.entity->id, 1);
			}
		}

		TEST_F(HookTest, ADashFliesFastThenSlowsOnceAndLetsGo)
		{
			Character c = SpawnStanding(CharacterType("dasher", Walker(), tuning_), 600.0f, true);
			c.player->pushDirection = {0, -1};
			// 0.15 s is nine steps of 1/60 s, but rounding may leave a sliver of time after the
			// ninth, hence eight or nine fast updates below.
			c.player->pushTimer = 0.15f;
			int fast = 0;
			int slow = 0;
			for (int i = 0; i < 12; ++i)
			{
				// Read before the update, because the last update of the dash clears the direction
				// and still has to be counted.
				const bool dashing = c.player->pushDirection != (iVector2{0, 0});
				UpdateMovement();
				const float vy = c.physics->motion.velocity.y;
				if (!dashing)
					continue;
				if (c.player->pushTimer > 0.0f)
				{
					EXPECT_FLOAT_EQ(vy, -2000.0f);
					++fast;
				}
				else
				{
					EXPECT_FLOAT_EQ(vy, -500.0f);
					EXPECT_EQ(c.player->pushDirection, (iVector2{0, 0}));
					++slow;
				}
			}
			EXPECT_GE(fast, 8);
			EXPECT_LE(fast, 9);
			EXPECT_EQ(slow, 1);
			// After the dash, the velocity is the character's own again.
			c.physics->motion.velocity = {0.0f, 77.0f};
			UpdateMovement();
			EXPECT_FLOAT_EQ(c.physics->motion.velocity.y, 77.0f);
		}

		TEST_F(HookTest, TheSweptDamageSpansTheLastStepAndSparesThePlayer)
		{
			auto actor = std::make_shared<ActorComponentDefinition>();
			actor->faction = InternString("miners");
			auto body = TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, Bounds);
			body->sweepTest = true;
			const EntityDefinition& type = level.Define("armed dasher",
				{{PhysicsComponent::ComponentTypeIndex, body}, {MovementComponent::ComponentTypeIndex, Walker()},
					{PlayerMovementComponent::ComponentTypeIndex, tuning_},
					{ActorComponent::ComponentTypeIndex, actor}});
			Character c = SpawnStanding(type, 600.0f, true);
			c.player->pushDirection = {0, -1};
			c.player->pushTimer = 0.15f;
			// The first step has no earlier movement to span; the second one sees what the first
			// step's physics did.
			level.Step(Dt);
			level.Step(Dt);
			const auto& areas = level.health->areas;
			ASSERT_EQ(areas.size(), 2u);
			const AreaDamageSource& source = areas[1].source;
			EXPECT_EQ(source.damage.damageType.ToStdString(), "hook_jump");
			EXPECT_FLOAT_EQ(source.damage.percentAmount, 1.0f);
			EXPECT_FLOAT_EQ(source.damage.amount, 0.0f);
			EXPECT_EQ(source.attackerFaction.ToStdString(), "miners");
			EXPECT_EQ(source.queryMask, 0x8001u);
			EXPECT_EQ(source.attacker, c.entity->id);
			EXPECT_EQ(source.instigator, c.entity->id);
			EXPECT_EQ(source.fixedDirection, (fpVector2{0.0f, 0.0f}));
			EXPECT_FALSE(source.triggersRetaliation);
			// The second request covers the body now and where the first
			// step's physics moved it from: 2000 / 60 higher.
			const fpRect& area = areas[1].area;
			EXPECT_FLOAT_EQ(area.width, 40.0f);
			// 80 for the body plus about 33 travelled in one step gives about 113, with the lower
			// edge still at the floor the player left.
			EXPECT_NEAR(area.height, 80.0f + 2000.0f * Dt, 0.5f);
			EXPECT_NEAR(area.y + area.height, FloorTop, 0.5f);
		}
	}
}
