/*
 * Calls the movement simulator's services directly, without running an update, and checks what
 * they answer or write. Each test spawns entities, sets component fields by hand to build a
 * situation, makes the call and reads the components back. The hook tests rest on two linked
 * parts: the player stores the hook's entity id, and that entity's projectile component tells
 * whether it is stuck or returning. Fakes record returned hooks and spawned smoke.
 */
#include "Game/Definitions/FlyMovementComponentDefinition.h"
#include "Game/Definitions/ProjectileComponentDefinition.h"
#include "Game/Entities/FlyMovementComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "MovementSimulatorFixture.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using test::MovementSimulatorTest;
		using test::TestLevelWorld;

		class MovementServicesTest : public MovementSimulatorTest
		{
		protected:
			// A hook projectile with a body; stuck in the entity when given.
			Entity& Hook(EntityId stuckTo = 0)
			{
				// The hook gets a body besides its projectile component because contact with a
				// tile is kept in the physics component.
				auto body = TestLevelWorld::Body(CollisionType::Projectile, 0, {-5.0f, -5.0f, 10.0f, 10.0f});
				EntityDefinition& type = level.Define("hook",
					{{PhysicsComponent::ComponentTypeIndex, body},
						{ProjectileComponent::ComponentTypeIndex, std::make_shared<ProjectileComponentDefinition>()}});
				Entity& hook = level.Spawn(type, {300.0f, 300.0f});
				hook.GetComponentIfPresent<ProjectileComponent>()->stuckTo = stuckTo;
				return hook;
			}
		};

		TEST_F(MovementServicesTest, KnockbackNeedsTheDefinitionYetAlwaysThrowsAFlyer)
		{
			auto walker = Walker();
			// One entity carries both a walker and a flyer, so a single call shows that this
			// switch holds back the walker's part only.
			walker->enableKnockback = false;
			auto body = TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, Bounds);
			EntityDefinition& type = level.Define("sturdy",
				{{PhysicsComponent::ComponentTypeIndex, body}, {MovementComponent::ComponentTypeIndex, walker},
					{FlyMovementComponent::ComponentTypeIndex, std::make_shared<FlyMovementComponentDefinition>()}});
			Entity& entity = level.Spawn(type, {600.0f, 600.0f});
			MovementComponent& movement = *entity.GetComponentIfPresent<MovementComponent>();
			// Set so that the refused knockback can be seen to leave a running jump alone.
			movement.jumping = true;

			Movement().ApplyKnockback(entity.id, {100.0f, -200.0f}, 0.5f, 3);
			EXPECT_EQ(movement.knockbackTime, 0.0f);
			EXPECT_EQ(movement.knockbackVelocity, (fpVector2{0.0f, 0.0f}));
			EXPECT_TRUE(movement.jumping);
			const FlyMovementComponent& flyer = *entity.GetComponentIfPresent<FlyMovementComponent>();
			EXPECT_EQ(flyer.knockbackVelocity, (fpVector2{100.0f, -200.0f}));
			EXPECT_EQ(flyer.knockbackTime, 0.5f);

			Character thrown = Spawn(CharacterType("thrown", Walker()), {900.0f, 600.0f});
			// An accepted knockback ends the jump, unlike the refused one above.
			thrown.movement->jumping = true;
			Movement().ApplyKnockback(thrown.entity->id, {-100.0f, 0.0f}, 0.25f, 7);
			EXPECT_EQ(thrown.movement->knockbackVelocity, (fpVector2{-100.0f, 0.0f}));
			EXPECT_EQ(thrown.movement->knockbackTime, 0.25f);
			EXPECT_EQ(thrown.movement->knockbackCrushHardness, 7.0f);
			EXPECT_FALSE(thrown.movement->jumping);
			// Nobody there: nothing happens.
			Movement().ApplyKnockback(9999, {1.0f, 1.0f}, 1.0f, 0);
		}

		TEST_F(MovementServicesTest, LettingGoOfTheHookDestroysOnlyTheOneFlying)
		{
			Character player = Spawn(CharacterType("hooker", Walker(), PlayerTuning()), {600.0f, 600.0f}, true);
			Entity& first = Hook();
			const EntityId firstId = first.id;
			Movement().SetHook(*player.player, firstId, {1.0f, 0.0f});
			EXPECT_EQ(player.player->hook, firstId);

			// A new hook replaces the field; the old projectile stays.
			Entity& second = Hook();
			const EntityId secondId = second.id;
			Movement().SetHook(*player.player, secondId, {0.0f, -1.0f});
			EXPECT_EQ(player.player->hook, secondId);
			EXPECT_NE(level.Entities().GetComponent<Entity>(firstId), nullptr);

			// An id of 0 means letting go: the field is cleared and the hook it named, the second
			// one, is removed. The first is no longer named by the field and so stays.
			Movement().SetHook(*player.player, 0, {0.0f, 0.0f});
			EXPECT_EQ(player.player->hook, 0u);
			EXPECT_EQ(second.removalCause, 2);
			EXPECT_NE(level.Entities().GetComponent<Entity>(firstId), nullptr);
		}

		TEST_F(MovementServicesTest, HookQueriesNeedALivingProjectileWithContact)
		{
			Character player = Spawn(CharacterType("hooker", Walker(), PlayerTuning()), {600.0f, 600.0f}, true);
			Character anchor = Spawn(CharacterType("anchor", Walker()), {900.0f, 600.0f});
			// As second argument, 0 asks for contact with anything, while an id asks for contact
			// with that entity.
			EXPECT_FALSE(Movement().IsHookAttached(*player.player, 0));
			EXPECT_FALSE(Movement().IsHookAlive(*player.player));

			Entity& hook = Hook();
			ProjectileComponent& projectile = *hook.GetComponentIfPresent<ProjectileComponent>();
			// The queries need just the stored id, so the field is set without SetHook. The hook
			// is flying now: alive, but attached to nothing.
			player.player->hook = hook.id;
			EXPECT_TRUE(Movement().IsHookAlive(*player.player));
			EXPECT_FALSE(Movement().IsHookAttached(*player.player, 0));

			projectile.stuckTo = anchor.entity->id;
			EXPECT_TRUE(Movement().IsHookAttached(*player.player, 0));
			EXPECT_TRUE(Movement().IsHookAttached(*player.player, anchor.entity->id));
			EXPECT_FALSE(Movement().IsHookAttached(*player.player, player.entity->id));
			EXPECT_EQ(Movement().GetHookedEntity(*player.player), anchor.entity->id);

			// Attached to a tile it holds on no entity.
			projectile.stuckTo = 0;
			// Contact has two sources, stuckTo for an entity and attachedCell for a tile. Either
			// one answers the general question, but a tile matches no entity id.
			TestLevelWorld::PhysicsOf(hook).attachedCell = {2, 2};
			EXPECT_TRUE(Movement().IsHookAttached(*player.player, 0));
			EXPECT_FALSE(Movement().IsHookAttached(*player.player, anchor.entity->id));

			// Returning outweighs contact: attachedCell is still set, yet the hook counts as
			// neither attached nor alive.
			projectile.returning = true;
			EXPECT_FALSE(Movement().IsHookAttached(*player.player, 0));
			EXPECT_FALSE(Movement().IsHookAlive(*player.player));
			EXPECT_EQ(Movement().GetHookedEntity(*player.player), 0u);
		}

		TEST_F(MovementServicesTest, ReleasingTheHookKeepsOnlyTheMotionAlongItOnceReeling)
		{
			for (const bool reeling : {false, true})
			{
				Character player = Spawn(CharacterType("reeler", Walker(), PlayerTuning()), {600.0f, 600.0f}, true);
				Entity& hook = Hook();
				Movement().SetHook(*player.player, hook.id, {1.0f, 0.0f});
				player.player->hookAttached = reeling;
				player.physics->motion.velocity = {300.0f, -200.0f};
				// The list is shared by both passes and must hold this pass's hook alone for the
				// comparison below.
				level.fakes.projectile->returnedHooks.clear();

				Movement().ReleaseHook(*player.player);
				// Once reeling, the velocity is projected onto the hook direction: (300, -200)
				// along (1, 0) gives 300, so (300, 0) is left. Before that it is untouched.
				const fpVector2 expected = reeling ? fpVector2{300.0f, 0.0f} : fpVector2{300.0f, -200.0f};
				EXPECT_EQ(player.physics->motion.velocity, expected);
				EXPECT_EQ(level.fakes.projectile->returnedHooks, std::vector<EntityId>{hook.id});
				EXPECT_TRUE(hook.GetComponentIfPresent<ProjectileComponent>()->returning);
				EXPECT_FALSE(Movement().IsHookAlive(*player.player));
			}
		}

		TEST_F(MovementServicesTest, JumpQueriesAnswerForGroundAndCoyoteTime)
		{
			Character player = Spawn(CharacterType("coyote", Walker(), PlayerTuning()), {600.0f, 600.0f}, true);
			Character actor = Spawn(CharacterType("actor", Walker()), {900.0f, 600.0f});
			struct Case
			{
				const char* what;
				const Character& who;
				bool onGround;
				float airTime;
				bool canJump;
			};
			// The player's forgiveness time is 0.1 and the limit itself is out: 0.09 still allows
			// a jump, 0.1 does not.
			const Case cases[] = {
				{"actor on the ground", actor, true, 0.0f, true},
				{"actor in the air", actor, false, 0.0f, false},
				{"player just off a ledge", player, false, 0.09f, true},
				{"player at the forgiveness time", player, false, 0.1f, false},
			};
			for (const Case& c : cases)
			{
				c.who.movement->onGround = c.onGround;
				// A plain actor has no player component and so no air time, which is why it cannot
				// jump once off the ground.
				if (c.who.player)
					c.who.player->airTime = c.airTime;
				EXPECT_EQ(Movement().CanJump(c.who.entity->id), c.canJump) << c.what;
				EXPECT_EQ(Movement().IsOnGround(c.who.entity->id), c.onGround) << c.what;
			}
			// Running at full speed stretches the coyote time to 0.2 s.
			player.player->speedHistory = {0.0f, 400.0f, 0.0f, 0.0f, 0.0f, 0.0f};
			// The player is still off the ground from the last case. 0.15 would be too late for
			// the plain 0.1 but lies within the stretched 0.2.
			player.player->airTime = 0.15f;
			EXPECT_TRUE(Movement().CanJump(player.entity->id));
			// An unknown id is answered with false, here and in the other two queries.
			EXPECT_FALSE(Movement().CanJump(9999));
			EXPECT_FALSE(Movement().IsOnGround(9999));

			actor.movement->inputLockTime = 0.1f;
			EXPECT_TRUE(Movement().IsMovementLocked(actor.entity->id));
			actor.movement->inputLockTime = 0.0f;
			EXPECT_FALSE(Movement().IsMovementLocked(actor.entity->id));
			EXPECT_FALSE(Movement().IsMovementLocked(9999));
		}

		TEST_F(MovementServicesTest, RunFactorSpansWalkingToRunningSpeed)
		{
			struct Case
			{
				float fastest;
				float maxRun;
				float expected;
			};
			// The factor is the share of the way from a walking speed of 200 to the running speed,
			// held within 0 and 1. For 300 that is (300 - 200) / (400 - 200) = 0.5; 150 would fall
			// below 0 and 900 above 1. A running speed of 200 would make the divisor 0, so such
			// cases answer 0.
			const Case cases[] = {
				{150.0f, 400.0f, 0.0f},
				{200.0f, 400.0f, 0.0f},
				{300.0f, 400.0f, 0.5f},
				{400.0f, 400.0f, 1.0f},
				{900.0f, 400.0f, 1.0f},
				// No running speed above walking: nothing to run into.
				{300.0f, 200.0f, 0.0f},
				{300.0f, 100.0f, 0.0f},
			};
			for (const Case& c : cases)
			{
				auto walker = Walker();
				walker->maxRunSpeed = c.maxRun;
				Character player = Spawn(CharacterType("runner", walker, PlayerTuning()), {600.0f, 600.0f}, true);
				// The tested speed stands between smaller ones, since the largest entry of the
				// history counts, not the first or the last.
				player.player->speedHistory = {10.0f, c.fastest, 20.0f, 0.0f, 0.0f, 0.0f};
				EXPECT_FLOAT_EQ(Movement().GetRunFactor(*player.player), c.expected) << c.fastest << " " << c.maxRun;
				// Off the ground, the coyote time follows the same ratio.
				player.movement->onGround = false;
				// Just inside the stretched limit: a factor of 0.5 gives 0.1 + 0.05 - 0.001 =
				// 0.149, against a limit of 0.15.
				player.player->airTime = 0.1f + 0.1f * c.expected - 0.001f;
				EXPECT_TRUE(Movement().CanJump(player.entity->id));
				// Each pass spawns its runner at the same place, so the old one is taken out
				// first.
				level.Remove(player.entity->id, 1);
			}
		}

		TEST_F(MovementServicesTest, JumpRiseIsCappedOnlyWhileJumpingFreely)
		{
			Character actor = Spawn(CharacterType("riser", Walker()), {600.0f, 600.0f});
			MovementComponent& m = *actor.movement;
			// With these two values the fastest rise allowed is 300.
			m.jumpSpeed = 600.0f;
			m.groundShake = 0.5f;
			struct Case
			{
				const char* what;
				bool jumping;
				bool hookMomentum;
				float lock;
				float vy;
				float expected;
			};
			// Up is negative, so -400 is cut to -300 while -250 and a fall of 100 pass. The last
			// three cases each change one condition of the first, and each alone lifts the cap.
			const Case cases[] = {
				{"rising too fast", true, false, 0.0f, -400.0f, -300.0f},
				{"within the cap", true, false, 0.0f, -250.0f, -250.0f},
				{"falling", true, false, 0.0f, 100.0f, 100.0f},
				{"not jumping", false, false, 0.0f, -400.0f, -400.0f},
				{"hook momentum", true, true, 0.0f, -400.0f, -400.0f},
				{"movement locked", true, false, 0.2f, -400.0f, -400.0f},
			};
			for (const Case& c : cases)
			{
				m.jumping = c.jumping;
				m.keepAirSpeed = c.hookMomentum;
				m.inputLockTime = c.lock;
				fpVector2 v{5.0f, c.vy};
				// The velocity is changed in place and the return value tells whether it was. The
				// sideways 5 must survive either way.
				EXPECT_EQ(Movement().CapJumpRise(m, v), c.expected != c.vy) << c.what;
				EXPECT_EQ(v, (fpVector2{5.0f, c.expected})) << c.what;
			}
		}

		TEST_F(MovementServicesTest, SteamThrustPushesUpAndAlongTheInput)
		{
			auto tuning = PlayerTuning();
			tuning->steamPackSmokeDelay = 0.1f;
			tuning->steamPackSmokeEffect = InternString("ms_smoke");
			Character player = Spawn(CharacterType("jet", Walker(), tuning), {600.0f, 600.0f}, true);
			player.movement->moveInput = {-1, 0};
			player.physics->fallDistance = 50.0f;
			// Forgets anything recorded while the player was set up, so the count below covers the
			// thrust alone.
			level.birth->spawns.clear();

			fpVector2 acceleration{10.0f, 5.0f};
			// A fall of 100 is above the threshold of 50, so 1500 is used instead of 800. Sideways
			// the push is added, 10 - 200 = -190, but upwards it replaces the old 5, giving -1500
			// and not -1495.
			Movement().ApplySteamPackThrust(Dt, *player.player, acceleration, {0.0f, 100.0f}, 800.0f, 50.0f, 1500.0f,
				200.0f);
			// Falling faster than the threshold: the counter thrust.
			EXPECT_EQ(acceleration, (fpVector2{-190.0f, -1500.0f}));
			// Thrusting wipes out the 50 units already fallen.
			EXPECT_EQ(player.physics->fallDistance, 0.0f);
			EXPECT_TRUE(player.player->steampackThrusting);
			ASSERT_EQ(level.birth->spawns.size(), 1u);
			EXPECT_EQ(level.birth->spawns[0].type, "ms_smoke");
			// The puff appears 40 above the feet, at 600 - 40 = 560.
			EXPECT_EQ(level.birth->spawns[0].position, (fpVector2{600.0f, 560.0f}));

			// Cleared so that the second result shows this call's thrust alone. A fall of 10 is
			// below the threshold, so the plain 800 applies.
			acceleration = {0.0f, 0.0f};
			Movement().ApplySteamPackThrust(Dt, *player.player, acceleration, {0.0f, 10.0f}, 800.0f, 50.0f, 1500.0f,
				200.0f);
			EXPECT_EQ(acceleration, (fpVector2{-200.0f, -800.0f}));
			// The next puff waits for the delay.
			EXPECT_EQ(level.birth->spawns.size(), 1u);
		}
	}
}
