/*
 * Runs conveyor belts and force generators over small bodies and checks the velocities they give,
 * then checks how bodies settle on the floor. A belt gives a transient velocity of its speed times
 * strengthRamp, while a field adds force times time to the lasting velocity. Some tests run whole
 * steps; others call one update directly, after filling the update list by hand where bodies are
 * to be pushed. A tile is 120 units, y grows downwards, and the default box reaches 20 to each
 * side of the position.
 */
#include "Game/Simulators/Physics/PhysicsSimulator.h"

#include "Game/Definitions/AnimationComponentDefinition.h"
#include "Game/Definitions/ConveyorComponentDefinition.h"
#include "Game/Definitions/ForceGeneratorComponentDefinition.h"
#include "Game/Definitions/MovementComponentDefinition.h"
#include "Game/Entities/AnimationComponent.h"
#include "Game/Entities/ConveyorComponent.h"
#include "Game/Entities/ForceGeneratorComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "PhysicsSimulatorFixture.h"
#include "Support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vek
{
	namespace
	{
		using test::PhysicsSimulatorTest;
		using test::TestLevelWorld;

		// Belts lie with their top at the given y. A crate placed 10 above that reaches 10 into
		// the belt, which is how the tests put one on it.
		class PhysicsConveyorTest : public PhysicsSimulatorTest
		{
		protected:
			// A belt over (x, y) of 600 × 40 moving right at the speed.
			Entity& Belt(const fpVector2& at, float speed, bool throws, float startStop = 0.5f)
			{
				auto definition = std::make_shared<ConveyorComponentDefinition>();
				definition->speed = speed;
				definition->throwObjects = throws;
				definition->startStopTime = startStop;
				// Both kinds of body used below, crates and actors, have to be in the mask to be
				// carried.
				definition->conveyedObjectsMask = CollisionType::Block | CollisionType::Actor;
				EntityDefinition& type = level.Define("belt", {{ConveyorComponent::ComponentTypeIndex, definition}});
				EntitySystem& system = level.Entities();
				// Built in separate steps instead of with Spawn, so that position and bounds are
				// in place before FireComponentsAdded tells others about the belt. The id comes
				// from raising lastId by hand.
				Entity& belt = *system.CreateComponents(++system.lastId, type);
				belt.position = at;
				belt.bounds = {0.0f, 0.0f, 600.0f, 40.0f};
				system.FireComponentsAdded(belt);
				return belt;
			}
			static ConveyorComponent& ConveyorOf(Entity& belt) { return *belt.GetComponentIfPresent<ConveyorComponent>(); }
		};

		// A step of 0.1 with a startStopTime of 0.5 takes 0.1 / 0.5 = 0.2 off the ramp. From 1.0
		// that leaves 0.8, so the crate is carried at 80 instead of 100.
		TEST_F(PhysicsConveyorTest, SwitchedOffBeltLosesItsPushOverTheRampTime)
		{
			level.constants.gravity = {0.0f, 0.0f};
			Entity& belt = Belt({600.0f, 600.0f}, 100.0f, false);
			ConveyorOf(belt).strengthRamp = 1.0f;
			ConveyorOf(belt).on = false;
			Entity& crate = level.Spawn(Mover("crate", CollisionType::Block, 0), {700.0f, 590.0f});
			level.Step(0.1f);
			EXPECT_FLOAT_EQ(ConveyorOf(belt).strengthRamp, 0.8f);
			EXPECT_FLOAT_EQ(Of(crate).motion.transientVelocity.x, 80.0f);
			EXPECT_TRUE(Of(crate).physicalObject->onConveyor);
		}

		// The ramp is not set here. A belt that had to start from rest would reach just 0.2 in
		// this step and carry at 20, so the full 100 shows that a new belt counts as already
		// running.
		TEST_F(PhysicsConveyorTest, NewBeltCarriesAtFullSpeedOnItsFirstFrame)
		{
			level.constants.gravity = {0.0f, 0.0f};
			Entity& belt = Belt({600.0f, 600.0f}, 100.0f, false);
			Entity& crate = level.Spawn(Mover("crate", CollisionType::Block, 0), {700.0f, 590.0f});
			level.Step(0.1f);
			EXPECT_EQ(ConveyorOf(belt).strengthRamp, 1.0f);
			EXPECT_FLOAT_EQ(Of(crate).motion.transientVelocity.x, 100.0f);
		}

		// The first belt loses 0.2 in one step and is saved at 0.8. The second must take over both
		// the switch and the ramp: had it kept its own start at full strength, the next step would
		// give 0.8 again and not 0.6.
		TEST_F(PhysicsConveyorTest, BeltReloadedWhileSlowingDownGoesOnSlowingDown)
		{
			level.constants.gravity = {0.0f, 0.0f};
			Entity& running = Belt({600.0f, 600.0f}, 100.0f, false);
			ConveyorOf(running).on = false;
			level.Step(0.1f);
			OutputArchive out;
			ConveyorOf(running).SaveData(out, 2);

			Entity& belt = Belt({600.0f, 1200.0f}, 100.0f, false);
			InputArchive in = test::ArchiveOf(test::BytesOf(out));
			ConveyorOf(belt).LoadData(in, 0, 2);
			EXPECT_FALSE(ConveyorOf(belt).on);
			EXPECT_FLOAT_EQ(ConveyorOf(belt).strengthRamp, 0.8f);
			// The box spans y 1170 to 1210, so it touches the loaded belt at 1200 and not the
			// first one at 600.
			Entity& crate = level.Spawn(Mover("crate", CollisionType::Block, 0), {700.0f, 1190.0f});
			level.Step(0.1f);
			EXPECT_FLOAT_EQ(ConveyorOf(belt).strengthRamp, 0.6f);
			EXPECT_FLOAT_EQ(Of(crate).motion.transientVelocity.x, 60.0f);
		}

		// The belt reaches both bodies, but the rider stands on another object and should be moved
		// by that one. Pushing it as well would count the belt twice.
		TEST_F(PhysicsConveyorTest, ObjectRestingOnAnotherIsNotPushed)
		{
			level.constants.gravity = {0.0f, 0.0f};
			Entity& belt = Belt({600.0f, 600.0f}, 100.0f, false);
			ConveyorOf(belt).strengthRamp = 1.0f;
			Entity& rider = level.Spawn(Mover("rider", CollisionType::Actor, 0), {700.0f, 590.0f});
			// No Step runs here, so the list of entities to update has to be filled before the
			// direct call.
			level.FillUpdateList();
			// A time of zero keeps the ramp at 1.0, so the push is exactly the belt's speed.
			level.Physics().UpdateConveyors(0.0f);
			EXPECT_EQ(Of(rider).motion.transientVelocity.x, 100.0f);
			// Cleared by hand, so the 100 of the first call cannot be mistaken for a push by the
			// second.
			Of(rider).motion.transientVelocity = {};
			Entity& crate = level.Spawn(Mover("base", CollisionType::Block, 0), {700.0f, 620.0f});
			// The support is set directly, as no collision step runs that could find it.
			Of(rider).physicalObject->supportObject = Of(crate).physicalObject.get();
			level.Physics().UpdateConveyors(0.0f);
			EXPECT_EQ(Of(rider).motion.transientVelocity.x, 0.0f);
		}

		// At 600 a second the crate moves 10 per step and has 120 to go until its left edge passes
		// the belt's end, which is 12 steps. The other 48 show that it stays there and keeps no
		// speed.
		TEST_F(PhysicsConveyorTest, NonThrowingBeltStopsObjectsAtItsEnd)
		{
			level.constants.gravity = {0.0f, 0.0f};
			Entity& belt = Belt({600.0f, 600.0f}, 600.0f, false);
			ConveyorOf(belt).strengthRamp = 1.0f;
			Entity& crate = level.Spawn(Mover("crate", CollisionType::Block, 0), {1100.0f, 590.0f});
			for (int i = 0; i < 60; ++i)
				level.Step(1.0f / 60.0f);
			// Its left edge at the belt's right end, where it stays.
			EXPECT_NEAR(crate.position.x - 20.0f, 1200.0f, 0.01f);
		}

		// While on a throwing belt the body remembers the belt's velocity in conveyorVelocity. The
		// first update that finds it off the belt turns that into lasting velocity.
		TEST_F(PhysicsConveyorTest, ThrownObjectKeepsTheBeltSpeedOneFrameAfterLeaving)
		{
			level.constants.gravity = {0.0f, 0.0f};
			Entity& belt = Belt({600.0f, 600.0f}, 300.0f, true);
			ConveyorOf(belt).strengthRamp = 1.0f;
			Entity& crate = level.Spawn(Mover("thrown", CollisionType::Block, 0), {1150.0f, 590.0f});
			PhysicsComponent& physics = Of(crate);
			level.FillUpdateList();
			level.Physics().UpdateConveyors(0.0f);
			EXPECT_EQ(physics.conveyorVelocity, (fpVector2{300.0f, 0.0f}));
			// Lifted clear of the belt, which ends at x 1200, without a step that would change the
			// velocity.
			level.Physics().SetPosition(physics, {1500.0f, 590.0f});
			level.Physics().UpdateConveyors(0.0f);
			EXPECT_EQ(physics.motion.velocity, (fpVector2{300.0f, 0.0f}));
			EXPECT_EQ(physics.motion.transientVelocity, (fpVector2{}));
			// A further update must not hand over the speed again, or the velocity would grow to
			// 600.
			level.Physics().UpdateConveyors(0.0f);
			EXPECT_EQ(physics.motion.velocity, (fpVector2{300.0f, 0.0f}));
		}

		// A body held up by a fan must not collect fall distance, while one outside the field,
		// under the same gravity, does.
		TEST_F(PhysicsConveyorTest, UpwardFieldHoldsTheFallDistanceAtZero)
		{
			// A field 10 tiles wide blowing up from y 1800 to the top, at full
			// force all along (its falloff starts at its end).
			auto definition = std::make_shared<ForceGeneratorComponentDefinition>();
			definition->force = {0.0f, 3000.0f};
			definition->fixedDirection = {0.0f, -1.0f};
			EntityDefinition& type = level.Define("fan", {{ForceGeneratorComponent::ComponentTypeIndex, definition}});
			Entity& fan = level.Spawn(type, {600.0f, 1800.0f});
			auto& generator = *fan.GetComponentIfPresent<ForceGeneratorComponent>();
			// The width is centred on the fan: x 0 to 1200. The falling body at x 1800 is outside
			// it.
			generator.width = 1200.0f;
			generator.falloffStart = 1800.0f;
			generator.falloffEnd = 1800.0f;
			Entity& lifted = level.Spawn(Mover("lifted", CollisionType::Actor, CollisionType::Hard), {600.0f, 900.0f});
			Entity& falling = level.Spawn(Mover("falling", CollisionType::Actor, CollisionType::Hard), {1800.0f, 300.0f});
			// Starts above zero, so a zero at the end shows a reset and not a value that was never
			// touched.
			Of(lifted).fallDistance = 50.0f;
			for (int i = 0; i < 10; ++i)
				level.Step(1.0f / 60.0f);
			EXPECT_EQ(Of(lifted).fallDistance, 0.0f);
			EXPECT_TRUE(Of(lifted).inForceField);
			// The force is multiplied by the direction axis by axis, here 3000 × -1, and negative
			// y is up.
			EXPECT_EQ(Of(lifted).force, (fpVector2{0.0f, -3000.0f}));
			// Gravity is still on in this test, so a negative speed also shows that the field is
			// stronger.
			EXPECT_LT(Of(lifted).motion.velocity.y, 0.0f);
			EXPECT_GT(Of(falling).fallDistance, 0.0f);
			EXPECT_FALSE(Of(falling).inForceField);
		}

		// Half a second of force 600 gives 300 along x. The y part of the force is multiplied by a
		// direction of 0 and adds nothing.
		TEST_F(PhysicsConveyorTest, BodyInAFieldGainsItsForceTimesTheStep)
		{
			level.constants.gravity = {0.0f, 0.0f};
			// Two tiles wide and ten long to the right of (0, 600), at full force.
			auto definition = std::make_shared<ForceGeneratorComponentDefinition>();
			definition->force = {600.0f, 600.0f};
			definition->fixedDirection = {1.0f, 0.0f};
			EntityDefinition& type = level.Define("fan", {{ForceGeneratorComponent::ComponentTypeIndex, definition}});
			auto& generator = *level.Spawn(type, {0.0f, 600.0f}).GetComponentIfPresent<ForceGeneratorComponent>();
			generator.width = 240.0f;
			generator.falloffStart = 1200.0f;
			generator.falloffEnd = 1200.0f;
			Entity& pushed = level.Spawn(Mover("pushed", CollisionType::Actor, 0), {600.0f, 600.0f});
			// The field ends at x 1200, and this body begins at 1280.
			Entity& beyond = level.Spawn(Mover("beyond", CollisionType::Actor, 0), {1300.0f, 600.0f});
			// The field covers y 480 to 720, and this body begins at 780.
			Entity& beside = level.Spawn(Mover("beside", CollisionType::Actor, 0), {600.0f, 800.0f});
			level.FillUpdateList();
			level.Physics().UpdateForceGenerators(0.5f);
			EXPECT_EQ(Of(pushed).motion.velocity, (fpVector2{300.0f, 0.0f}));
			EXPECT_TRUE(Of(pushed).inForceField);
			EXPECT_EQ(Of(beyond).motion.velocity, (fpVector2{}));
			EXPECT_EQ(Of(beside).motion.velocity, (fpVector2{}));
			EXPECT_FALSE(Of(beside).inForceField);
		}

		// Three equal walkers stand in the same field at full force, so the state of their
		// movement component alone explains the difference. A lock of 0.2 seconds blocks the push
		// for the whole update of 0.5.
		TEST_F(PhysicsConveyorTest, FieldLeavesAWalkerAloneWhileItsMovementIsLockedOrCarriedByTheHook)
		{
			level.constants.gravity = {0.0f, 0.0f};
			auto definition = std::make_shared<ForceGeneratorComponentDefinition>();
			definition->force = {600.0f, 0.0f};
			definition->fixedDirection = {1.0f, 0.0f};
			EntityDefinition& fanType = level.Define("fan", {{ForceGeneratorComponent::ComponentTypeIndex, definition}});
			auto& generator = *level.Spawn(fanType, {0.0f, 600.0f}).GetComponentIfPresent<ForceGeneratorComponent>();
			generator.width = 240.0f;
			generator.falloffStart = 1200.0f;
			generator.falloffEnd = 1200.0f;
			EntityDefinition& walkerType = level.Define("walker",
				{{PhysicsComponent::ComponentTypeIndex, TestLevelWorld::Body(CollisionType::Actor, 0, Box)},
					{MovementComponent::ComponentTypeIndex, std::make_shared<MovementComponentDefinition>()}});

			struct Case
			{
				const char* name;
				float inputLockTime;
				bool keepAirSpeed;
				float pushed;
			};
			const std::vector<Case> cases{Case{"free", 0.0f, false, 300.0f}, Case{"locked", 0.2f, false, 0.0f},
				Case{"hook momentum", 0.0f, true, 0.0f}};
			std::vector<Entity*> walkers;
			for (size_t i = 0; i < cases.size(); ++i)
			{
				// Placed at x 300, 600 and 900, all before the field's end at 1200.
				Entity& walker = level.Spawn(walkerType, {300.0f + 300.0f * static_cast<float>(i), 600.0f});
				auto& movement = *walker.GetComponentIfPresent<MovementComponent>();
				movement.inputLockTime = cases[i].inputLockTime;
				movement.keepAirSpeed = cases[i].keepAirSpeed;
				walkers.push_back(&walker);
			}
			level.FillUpdateList();
			level.Physics().UpdateForceGenerators(0.5f);
			for (size_t i = 0; i < cases.size(); ++i)
				EXPECT_EQ(Of(*walkers[i]).motion.velocity.x, cases[i].pushed) << cases[i].name;
		}

		// A generator switched off before its first update still has to tell the others, so that
		// its effects and animation do not go on as if it ran. announceOffPending holds that duty
		// and is cleared once it is done.
		TEST_F(PhysicsConveyorTest, GeneratorPlacedOffIsAnnouncedOffOnceAtTheFirstUpdate)
		{
			auto definition = std::make_shared<ForceGeneratorComponentDefinition>();
			EntityDefinition& type = level.Define("fan", {{ForceGeneratorComponent::ComponentTypeIndex, definition},
				{AnimationComponent::ComponentTypeIndex, std::make_shared<AnimationComponentDefinition>()}});
			Entity& fan = level.Spawn(type, {0.0f, 0.0f});
			auto& generator = *fan.GetComponentIfPresent<ForceGeneratorComponent>();
			generator.on = false;
			// The animation keeps its inputs until it has state machines: a
			// true "activated" is there, a false one is not.
			std::vector<mapped_const_string_ref>& inputs = fan.GetComponentIfPresent<AnimationComponent>()->pendingSetInputs;
			const mapped_const_string_ref activated = InternString("activated");
			// Searches the live list on each call, so it can be asked before and after an update.
			const auto hasActivated = [&] { return std::find(inputs.begin(), inputs.end(), activated) != inputs.end(); };
			// Put in by hand, so that its removal shows that the update has passed on the off
			// state.
			inputs.push_back(activated);

			level.Physics().UpdateForceGenerators(1.0f / 60.0f);
			EXPECT_EQ(level.effect->stopped, (std::vector<EntityId>{fan.id}));
			EXPECT_FALSE(hasActivated());
			EXPECT_FALSE(generator.announceOffPending);
			EXPECT_FALSE(generator.on);

			// Put back to show that a second update leaves it alone and stops no effect again.
			inputs.push_back(activated);
			level.Physics().UpdateForceGenerators(1.0f / 60.0f);
			EXPECT_EQ(level.effect->stopped.size(), 1u);
			EXPECT_TRUE(hasActivated());
		}

		// The floor's top is at 10 × 120 = 1200, so a box reaching 20 down comes to rest at 1180.
		// Without centring x 630.4 is rounded to 630; with it the body goes to the middle of
		// column 5, which spans 600 to 720, at 660.
		TEST_F(PhysicsConveyorTest, SettlingDropsOntoTheFloorAndMaySnapToTheColumn)
		{
			level.SetSolid(0, 10, 19, 14);
			for (const bool centre : {false, true})
			{
				std::shared_ptr<PhysicsComponentDefinition> body;
				EntityDefinition& type = Mover("settler", CollisionType::Block, CollisionType::Hard, Box, &body);
				body->settlePosition = true;
				body->sweepTest = true;
				body->centerSettlePosition = centre;
				Entity& settler = level.Spawn(type, {630.4f, 880.3f});
				// Some speed is left on the body to show that settling also brings it to rest.
				Of(settler).motion.velocity = {5.0f, 5.0f};
				level.Physics().SettleAll();
				EXPECT_EQ(settler.position, (fpVector2{centre ? 660.0f : 630.0f, 1180.0f})) << centre;
				EXPECT_EQ(Of(settler).motion.velocity, (fpVector2{})) << centre;
				EXPECT_EQ(settler.position.x, std::round(settler.position.x));
				// Both rounds use the same spot, so the first settler must be gone before the
				// second drops.
				level.Remove(settler.id, 1);
				level.Entities().FlushRemovedEntities();
			}
		}

		// The floor ends with column 9, at x 1200. The body at x 600 lands on column 5 and
		// attaches to the floor's top row, while the one at x 1800 has no tile below it and cannot
		// meet requireAttach.
		TEST_F(PhysicsConveyorTest, BodyThatMustAttachIsRemovedWithoutASolidTile)
		{
			level.SetSolid(0, 10, 9, 14);
			std::shared_ptr<PhysicsComponentDefinition> body;
			EntityDefinition& type = Mover("barnacle", CollisionType::Block, CollisionType::Hard, Box, &body);
			body->canAttach = true;
			body->sweepTest = true;
			body->requireAttach = true;
			Entity& onRock = level.Spawn(type, {600.0f, 1000.0f});
			Entity& overPit = level.Spawn(type, {1800.0f, 1000.0f});
			level.Physics().Settle(Of(onRock));
			level.Physics().Settle(Of(overPit));
			EXPECT_EQ(Of(onRock).attachedCell, (iVector2{5, 10}));
			EXPECT_FALSE(level.Entities().IsQueuedForRemoval(onRock.id));
			EXPECT_TRUE(level.Entities().IsQueuedForRemoval(overPit.id));
			// The removal is just queued and no flush has run, so the entity can still be read for
			// its cause.
			EXPECT_EQ(overPit.removalCause, 1);
		}
	}
}
