/*
 * Runs the simulator step by step and checks what it changes in bodies: gravity, rest, countdowns,
 * fall distance and contact with liquids. The liquid tests move a body in or out with SetPosition,
 * and the following step notices the change and spawns the splash. Effects are therefore read
 * after that step, with the recorded spawns cleared before it. Most of these tests set gravity to
 * zero, so that only the velocity given by the test counts. Constants and definitions are set
 * before the entities are spawned.
 */
#include "Game/Simulators/Physics/PhysicsSimulator.h"

#include "Common/Engine/CellSystem.h"
#include "Game/Definitions/MovementComponentDefinition.h"
#include "Game/Definitions/PlayerMovementComponentDefinition.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Physics/PhysicsSystem.h"
#include "PhysicsSimulatorFixture.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using test::PhysicsSimulatorTest;
		using test::TestLevelWorld;

		TEST_F(PhysicsSimulatorTest, WorldObjectsFollowTheLevelDefinition)
		{
			for (const bool bounds : {true, false})
			{
				// A level of its own is needed for each round, because the choice of bounds is
				// made at construction. The reference then hides the fixture's level, so the lines
				// below cannot touch that one by mistake.
				TestLevelWorld other(10, 5, bounds);
				TestLevelWorld& level = other;
				LevelState& state = level.Level();
				ASSERT_TRUE(state.tileMapBody);
				EXPECT_EQ(state.tileMapBody->id, -1);
				EXPECT_EQ(state.tileMapBody->GetCategoryMask(), 0x10u);
				// Asserted, since the block below dereferences the bounds body.
				ASSERT_EQ(state.boundsBody != nullptr, bounds);
				if (bounds)
				{
					EXPECT_EQ(state.boundsBody->id, -2);
					EXPECT_EQ(state.boundsBody->GetCategoryMask(), 0x20u);
					// Ten by five tiles of 120 units give 1200 by 600.
					EXPECT_EQ(state.boundsBody->GetBounds(), (fpRect{0.0f, 0.0f, 1200.0f, 600.0f}));
				}

				// Built again over a level without definition: no bounds, and
				// the first simulator's objects are out of the grid.
				state.level.definition = nullptr;
				// The layers and the foreground index go together with the definition, so the
				// state describes a level without tiles before the second simulator reads it.
				state.level.layers.clear();
				state.level.foregroundIndex = -1;
				PhysicsSimulator again(*level.collection, *level.world);
				EXPECT_FALSE(state.boundsBody);
				EXPECT_TRUE(state.tileMapBody);
				std::string failure;
				EXPECT_TRUE(state.cellSystem->CheckConsistency(&failure)) << failure;
			}
		}

		TEST_F(PhysicsSimulatorTest, GravityMultiplierScalesTheConstantsGravity)
		{
			for (const float multiplier : {0.0f, 1.0f, 2.0f})
			{
				std::shared_ptr<PhysicsComponentDefinition> body;
				EntityDefinition& type = Mover("gravity", CollisionType::Actor, CollisionType::Hard, Box, &body);
				// Set before the spawn, where the body's gravity is worked out: 1000 times 2 gives
				// 2000, and 0 leaves the body weightless.
				body->gravityMultiplier = multiplier;
				Entity& entity = level.Spawn(type, {600.0f, 600.0f});
				EXPECT_EQ(Of(entity).motion.gravity, (fpVector2{0.0f, 1000.0f * multiplier})) << multiplier;
			}
		}

		TEST_F(PhysicsSimulatorTest, DisabledBodyStaysWhereItIsYetOthersLandOnIt)
		{
			std::shared_ptr<PhysicsComponentDefinition> still;
			EntityDefinition& stillType =
				Mover("still", CollisionType::Block, CollisionType::Hard, {-60.0f, -60.0f, 120.0f, 120.0f}, &still);
			still->disableUpdate = true;
			Entity& block = level.Spawn(stillType, {600.0f, 900.0f});
			// Over the two seconds run below, this velocity would carry the block 1000 units down
			// if the step applied it.
			Of(block).motion.velocity = {0.0f, 500.0f};
			Entity& crate = level.Spawn(
				Mover("crate", CollisionType::Block, CollisionType::Hard, {-20.0f, -20.0f, 40.0f, 40.0f}), {600.0f, 700.0f});

			// The crate has 120 units to fall, which takes about half a second at 1000 units per
			// second squared, so two seconds leave it time to settle.
			for (int i = 0; i < 120; ++i)
				level.Step(1.0f / 60.0f);
			EXPECT_EQ(block.position, (fpVector2{600.0f, 900.0f}));
			// The block's top is at 900 - 60 = 840, and the crate's half height of 20 puts its
			// centre at 820.
			EXPECT_NEAR(crate.position.y, 820.0f, 1.0f);
		}

		// A crusher's shove is a charge that wears off: while it lasts the body
		// is free of its speed caps and floor friction, so a charge that never
		// runs out leaves a once-shoved walker sliding for good.
		TEST_F(PhysicsSimulatorTest, TheStepRunsTheImpactChargeAndTheFieldCountdownDownToZero)
		{
			Entity& body = level.Spawn(
				Mover("shoved", CollisionType::Actor, CollisionType::Hard, Box), {600.0f, 300.0f});
			PhysicsComponent& c = Of(body);
			c.crusherPushTimer = 0.5f;
			c.forceGeneratorCountdown = 0.25f;
			// The step and both start values are sums of powers of two, so the subtractions are
			// exact: 0.5 - 0.125 is 0.375 and 0.25 - 0.125 is 0.125.
			level.Step(0.125f);
			EXPECT_FLOAT_EQ(c.crusherPushTimer, 0.375f);
			EXPECT_FLOAT_EQ(c.forceGeneratorCountdown, 0.125f);
			// Another whole second would take the two values to -0.625 and -0.875 if they were not
			// held at 0.
			for (int i = 0; i < 8; ++i)
				level.Step(0.125f);
			EXPECT_EQ(c.crusherPushTimer, 0.0f) << "the charge stops at 0";
			EXPECT_EQ(c.forceGeneratorCountdown, 0.0f);
		}

		// The splash on entering: only when falling in, and only after being
		// out of liquids for the enter cooldown.
		TEST_F(PhysicsSimulatorTest, EnterEffectNeedsAFallAndTheCooldown)
		{
			level.constants.liquidSplash.enterCooldown = 0.5f;
			// Without this the swimmer would gain downward speed while waiting, and the cases at
			// rest and rising would no longer be what they say.
			level.constants.gravity = {0.0f, 0.0f};
			Liquid({0.0f, 1200.0f, 2400.0f, 600.0f});
			std::shared_ptr<PhysicsComponentDefinition> body;
			EntityDefinition& type = Mover("swimmer", CollisionType::Actor, CollisionType::Hard, Box, &body);
			body->liquidCollision = true;

			struct Case
			{
				const char* name;
				float outside;
				float velocityY;
				bool splash;
			};
			const Case cases[] = {
				{"falling in after a while", 0.6f, 100.0f, true},
				{"rising in", 0.6f, -100.0f, false},
				{"at rest", 0.6f, 0.0f, false},
				{"back within the cooldown", 0.1f, 100.0f, false},
			};
			for (const Case& c : cases)
			{
				Entity& swimmer = level.Spawn(type, {300.0f, 1000.0f});
				PhysicsComponent& physics = Of(swimmer);
				// Steps of 0.1 up to the wanted time: 0.6 gives six steps and 0.1 gives one.
				// Taking off 0.05 keeps rounding in the sum from adding a step.
				for (float t = 0.0f; t < c.outside - 0.05f; t += 0.1f)
					level.Step(0.1f);
				level.birth->spawns.clear();
				// The swimmer waits at y 1000, clear of the surface at 1200, and is then put
				// wholly under it. The velocity is set only now, or it would have drifted during
				// the wait.
				level.Physics().SetPosition(physics, {300.0f, 1300.0f});
				physics.motion.velocity = {0.0f, c.velocityY};
				level.Step(0.01f);
				// The liquid is registered in all the cases; only the splash depends on speed and
				// cooldown.
				EXPECT_NE(physics.liquid, 0u) << c.name;
				ASSERT_EQ(level.birth->spawns.size(), c.splash ? 1u : 0u) << c.name;
				if (c.splash)
				{
					EXPECT_EQ(level.birth->spawns[0].type, "ps_splash_in");
					// Above the swimmer, at the top of the liquid's bounds.
					EXPECT_EQ(level.birth->spawns[0].position, (fpVector2{300.0f, 1200.0f}));
				}
				// Each swimmer is taken away before the next case, so a later splash can come only
				// from the new one.
				level.Remove(swimmer.id, 1);
				level.Entities().FlushRemovedEntities();
			}
		}

		TEST_F(PhysicsSimulatorTest, ReenteringSoonAfterLeavingMakesNoSplash)
		{
			level.constants.liquidSplash.enterCooldown = 0.5f;
			level.constants.gravity = {0.0f, 0.0f};
			Liquid({0.0f, 1200.0f, 2400.0f, 600.0f});
			std::shared_ptr<PhysicsComponentDefinition> body;
			EntityDefinition& type = Mover("diver", CollisionType::Actor, CollisionType::Hard, Box, &body);
			body->liquidCollision = true;
			// Starts under the surface, so the cooldown is measured from leaving the liquid and
			// not from the spawn.
			Entity& diver = level.Spawn(type, {300.0f, 1400.0f});
			PhysicsComponent& physics = Of(diver);
			level.Step(0.1f);
			level.Physics().SetPosition(physics, {300.0f, 1000.0f});
			// One step outside is enough to register the exit but lasts only 0.1 of the 0.5
			// seconds needed.
			level.Step(0.1f);
			EXPECT_EQ(physics.liquid, 0u);
			// Leaving has a splash of its own, which must not be counted for the return.
			level.birth->spawns.clear();
			level.Physics().SetPosition(physics, {300.0f, 1400.0f});
			physics.motion.velocity = {0.0f, 100.0f};
			level.Step(0.01f);
			EXPECT_NE(physics.liquid, 0u);
			EXPECT_TRUE(level.birth->spawns.empty());
		}

		// The impulse of -300 comes from the liquid type and needs both conditions, while the exit
		// splash appears in all three cases.
		TEST_F(PhysicsSimulatorTest, ExitImpulseOnlyForAJumpingPlayer)
		{
			level.constants.gravity = {0.0f, 0.0f};
			Liquid({0.0f, 1200.0f, 2400.0f, 600.0f});
			auto body = TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, {-20.0f, -20.0f, 40.0f, 40.0f});
			body->liquidCollision = true;
			EntityDefinition& type = level.Define("walker",
				{{PhysicsComponent::ComponentTypeIndex, body},
					{MovementComponent::ComponentTypeIndex, std::make_shared<MovementComponentDefinition>()}});

			struct Case
			{
				bool player;
				bool jumping;
				float impulse;
			};
			for (const Case& c : {Case{true, true, -300.0f}, Case{true, false, 0.0f}, Case{false, true, 0.0f}})
			{
				Entity& walker = level.Spawn(type, {300.0f, 1400.0f});
				// No entity is the player when the id is 0, so the third case jumps without being
				// one.
				level.Level().playerId = c.player ? walker.id : 0;
				walker.GetComponentIfPresent<MovementComponent>()->jumping = c.jumping;
				// The walker has to be registered in the liquid first, or the move below would not
				// count as leaving it.
				level.Step(0.1f);
				level.birth->spawns.clear();
				level.Physics().SetPosition(Of(walker), {300.0f, 1000.0f});
				level.Step(0.01f);
				// The impulse is still waiting in pendingVelocity after the step that noticed the
				// exit. With gravity at zero nothing else adds to it, so the comparison can be
				// exact.
				EXPECT_EQ(Of(walker).motion.pendingVelocity.y, c.impulse) << c.player << c.jumping;
				ASSERT_EQ(level.birth->spawns.size(), 1u);
				EXPECT_EQ(level.birth->spawns[0].type, "ps_splash_out");
				level.Remove(walker.id, 1);
				level.Entities().FlushRemovedEntities();
			}
		}

		TEST_F(PhysicsSimulatorTest, FallDistanceStaysZeroInALiquidAndOnALadder)
		{
			// The liquid fills the right half of the level from top to bottom, so the swimmer
			// stays in it throughout and the other two never touch it. Its type has no effects.
			Liquid({1200.0f, 0.0f, 1200.0f, 1800.0f}, "ps_still");
			auto body = TestLevelWorld::Body(CollisionType::Actor, CollisionType::Hard, {-20.0f, -20.0f, 40.0f, 40.0f});
			body->liquidCollision = true;
			auto player = std::make_shared<PlayerMovementComponentDefinition>();
			EntityDefinition& type = level.Define("faller",
				{{PhysicsComponent::ComponentTypeIndex, body},
					{MovementComponent::ComponentTypeIndex, std::make_shared<MovementComponentDefinition>()},
					{PlayerMovementComponent::ComponentTypeIndex, player}});

			Entity& swimmer = level.Spawn(type, {1800.0f, 100.0f});
			Entity& climber = level.Spawn(type, {300.0f, 100.0f});
			Entity& faller = level.Spawn(type, {600.0f, 100.0f});
			level.Level().playerId = climber.id;
			// The ladder is set by hand and none is spawned, so the test depends on the
			// component's state alone.
			climber.GetComponentIfPresent<PlayerMovementComponent>()->ladder = 99;
			// Half a second of free fall is about 125 units at 1000 units per second squared,
			// enough for the limit of 100 below and far from the level's floor.
			for (int i = 0; i < 30; ++i)
				level.Step(1.0f / 60.0f);
			// In the liquid it starts again every frame: only the last frame's
			// fall counts.
			EXPECT_NEAR(Of(swimmer).fallDistance, swimmer.position.y - Of(swimmer).bodyPosition.y, 0.001f);
			// The last frame's fall is about 500 / 60, or 8 units, well below what would have
			// summed up over 30 frames.
			EXPECT_LT(Of(swimmer).fallDistance, 20.0f);
			EXPECT_EQ(Of(climber).fallDistance, 0.0f);
			EXPECT_GT(Of(faller).fallDistance, 100.0f);
			// The tolerance is wide because the count need not match the distance from the spawn
			// frame for frame.
			EXPECT_NEAR(Of(faller).fallDistance, faller.position.y - 100.0f, 30.0f);
		}

		TEST_F(PhysicsSimulatorTest, LiquidBodyWithoutItsComponentIsReported)
		{
			level.constants.gravity = {0.0f, 0.0f};
			auto liquidBody = TestLevelWorld::Body(CollisionType::Liquid, 0, {0.0f, 0.0f, 600.0f, 600.0f});
			liquidBody->disableUpdate = true;
			level.Spawn(level.Define("bare_liquid", {{PhysicsComponent::ComponentTypeIndex, liquidBody}}), {0.0f, 0.0f});
			std::shared_ptr<PhysicsComponentDefinition> body;
			EntityDefinition& type = Mover("wader", CollisionType::Actor, CollisionType::Hard, Box, &body);
			body->liquidCollision = true;
			// The wader is inside the bare liquid from the start, so a single step must find it.
			Entity& wader = level.Spawn(type, {300.0f, 300.0f});
			level.Step(0.1f);
			EXPECT_EQ(log.CountContaining("WARNING: Found a liquid without a LiquidComponent."), 1u);
			// The body's category alone is not enough: without the component the wader is treated
			// as being in no liquid.
			EXPECT_EQ(Of(wader).liquid, 0u);
		}
	}
}
