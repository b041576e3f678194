/*
 * Steps objects through small physics worlds and compares positions, velocities and wake states
 * with values worked out by hand. The first half goes through StepObject, which integrates the
 * velocity, moves the object and settles sleep, carrying, friction and bounce. Later cases call
 * Move directly with a target position and steer it from the contact callback, which can ignore,
 * retry or abort a contact. The final case sweeps a small square through the world. State such as
 * barriers, timers and counters lasts between steps, so the order of the calls matters in several
 * cases.
 */
#include "Game/Physics/PhysicsSystem.h"

#include "Code/Game/Physics/PhysicsFixture.h"
#include "Common/Shared/Polygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace vek
{
	using test::PhysicsWorld;

	TEST(PhysicsSystemTest, ZeroTimeAndSleepersAreNotIntegrated)
	{
		PhysicsWorld world;
		PhysicalObject& o = world.Box({0, 0}, {0, 0, 10, 10}, PhysicsWorld::Mover, PhysicsWorld::Solid);
		o.motion->velocity = {100, 0};
		// With a velocity of 100 set, only the zero time step keeps the object in place, and such
		// a step is not counted as integrated.
		world.physics.StepObject(o, 0.0f);
		EXPECT_EQ(o.GetPosition(), (fpVector2{0, 0}));
		EXPECT_EQ(world.physics.GetIntegratedCount(), 0);
		o.awake = false;
		world.physics.StepObject(o, 0.1f);
		EXPECT_EQ(o.GetPosition(), (fpVector2{0, 0}));
		// The area overlaps the sleeper's box and the mask matches its category; the following
		// step moves it by 100 * 0.1 = 10.
		world.physics.WakeArea({-5, -5, 20, 20}, PhysicsWorld::Mover);
		world.physics.StepObject(o, 0.1f);
		EXPECT_FLOAT_EQ(o.GetPosition().x, 10.0f);
	}

	TEST(PhysicsSystemTest, EulerLandsExactlyAndIgnoresAirResistance)
	{
		PhysicsWorld world;
		PhysicalObject& o = world.Box({0, 0}, {0, 0, 10, 10}, PhysicsWorld::Mover, 0);
		o.motion->velocity = {10, 0};
		o.motion->gravity = {0, 100};
		o.airResistance = 5.0f;
		world.physics.StepObject(o, 0.5f);
		// The velocity is updated before the position: y speed becomes 0.5 * 100 = 50 and then
		// moves the object 25. Using the old speed would leave y at 0. The expected value repeats
		// the same float operations so that exact equality can hold. Air resistance of 5 changes
		// nothing on this path.
		EXPECT_EQ(o.GetPosition(), (fpVector2{0.5f * 10.0f, 0.5f * (0.5f * 100.0f)}));
		EXPECT_EQ(o.motion->velocity, (fpVector2{10, 50}));
	}

	TEST(PhysicsSystemTest, RungeKuttaAppliesAirResistanceAndZeroesTinyComponents)
	{
		// No forces but drag 0.5 × 2 × 1: v' = -v, so one step of RK4 scales
		// the velocity by the fourth-order series of e^-dt.
		{
			PhysicsWorld world;
			PhysicalObject& o = world.Box({0, 0}, {0, 0, 10, 10}, PhysicsWorld::Mover, 0);
			o.highQualityIntegration = true;
			o.airResistance = 2.0f;
			o.motion->velocity = {100, 0};
			const float h = 0.1f;
			world.physics.StepObject(o, h);
			// For h = 0.1 the series is 0.9048375, so the speed falls from 100 to about 90.484,
			// and the object travels about 9.516.
			const float series = 1 - h + h * h / 2 - h * h * h / 6 + h * h * h * h / 24;
			EXPECT_NEAR(o.motion->velocity.x, 100 * series, 1e-3f);
			EXPECT_NEAR(o.GetPosition().x, 100 * (1 - std::exp(-h)), 1e-3f);
		}

		struct Case
		{
			float component, expected;
		};
		// The cutoff is inclusive and ignores the sign: 1e-5 becomes 0, 2e-5 stays. It works on
		// each component alone, so the y speed of 50 does not save a tiny x.
		for (const Case c : {Case{1e-6f, 0}, Case{-1e-5f, 0}, Case{1e-5f, 0}, Case{2e-5f, 2e-5f}})
		{
			PhysicsWorld still;
			PhysicalObject& t = still.Box({0, 0}, {0, 0, 10, 10}, PhysicsWorld::Mover, 0);
			t.highQualityIntegration = true;
			t.motion->velocity = {c.component, 50};
			still.physics.StepObject(t, 0.01f);
			EXPECT_EQ(t.motion->velocity.x, c.expected) << c.component;
			EXPECT_EQ(t.motion->velocity.y, 50.0f);
		}
	}

	TEST(PhysicsSystemTest, PendingVelocityAppliesOnceAndTransientForOneStep)
	{
		PhysicsWorld world;
		PhysicalObject& o = world.Box({0, 0}, {0, 0, 10, 10}, PhysicsWorld::Mover, 0);
		o.motion->pendingVelocity = {10, 0};
		o.motion->transientVelocity = {0, 20};
		world.physics.StepObject(o, 0.5f);
		// Both parts drive this step: a velocity of (10, 20) over 0.5 s gives (5, 10). Afterwards
		// the pending part stays in the velocity and the transient part is removed.
		EXPECT_EQ(o.GetPosition(), (fpVector2{5, 10}));
		EXPECT_EQ(o.motion->velocity, (fpVector2{10, 0})) << "the transient part is taken off again";
		EXPECT_EQ(o.motion->pendingVelocity, (fpVector2{}));
		EXPECT_EQ(o.motion->transientVelocity, (fpVector2{}));
		world.physics.StepObject(o, 0.5f);
		EXPECT_EQ(o.GetPosition(), (fpVector2{10, 10})) << "the pending velocity was added only once";
	}

	TEST(PhysicsSystemTest, BarrierClampsOneStep)
	{
		struct Case
		{
			int32_t kind;
			fpVector2 velocity, clamped;
		};
		const Case cases[] = {
			{PhysicalObject::BarrierMinX, {-100, 0}, {-4, 0}},
			{PhysicalObject::BarrierMaxX, {100, 0}, {4, 0}},
			{PhysicalObject::BarrierMinY, {0, -100}, {0, -4}},
			{PhysicalObject::BarrierMaxY, {0, 100}, {0, 4}},
		};
		for (const Case& c : cases)
		{
			PhysicsWorld world;
			PhysicalObject& o = world.Box({0, 0}, {0, 0, 10, 10}, PhysicsWorld::Mover, 0);
			o.motion->velocity = c.velocity;
			o.barrierKind = c.kind;
			// The barrier is a limit on the object's position, here 4 units from the start on the
			// side it moves towards. Unhindered, the step would cover 100 * 0.1 = 10 units.
			o.barrierValue = c.kind == PhysicalObject::BarrierMinX || c.kind == PhysicalObject::BarrierMinY ? -4 : 4;
			world.physics.StepObject(o, 0.1f);
			EXPECT_EQ(o.GetPosition(), c.clamped) << c.kind;
			EXPECT_EQ(o.barrierKind, PhysicalObject::BarrierNone);
			world.physics.StepObject(o, 0.1f);
			// Clamping leaves the velocity alone and uses the barrier up, so the second step
			// covers the full 10 units, from 4 to 14. A barrier that should hold for longer has to
			// be set again before each step.
			EXPECT_EQ(o.GetPosition(), c.clamped + 0.1f * c.velocity) << "the next step is free, kind " << c.kind;
		}
	}

	TEST(PhysicsSystemTest, RestingFallsAsleepAfterASecondAndMovingRestartsTheTimer)
	{
		{
			PhysicsWorld world;
			PhysicalObject& o = world.Box({0, 0}, {0, 0, 10, 10}, PhysicsWorld::Mover, 0);
			o.canSleep = true;
			// A drift that stays within 0.1 over the whole 1.01 seconds.
			o.motion->velocity = {0.09f, 0};
			for (int i = 0; i < 9; ++i)
				world.physics.StepObject(o, 0.101f);
			EXPECT_TRUE(o.awake) << "0.909 s is not yet a second";
			// The tenth step brings the rest time to 1.01 s. Falling asleep also clears the timer,
			// so a later rest is counted from zero.
			world.physics.StepObject(o, 0.101f);
			EXPECT_FALSE(o.awake);
			EXPECT_EQ(o.restTimer, 0.0f);
		}
		PhysicsWorld again;
		PhysicalObject& m = again.Box({0, 0}, {0, 0, 10, 10}, PhysicsWorld::Mover, 0);
		m.canSleep = true;
		// Gathers 0.505 s of rest. If the move below failed to clear it, five of the later steps
		// would already reach 1.01 s and put the object to sleep too early.
		for (int i = 0; i < 5; ++i)
			again.physics.StepObject(m, 0.101f);
		// Exactly 0.1 in one step counts as moving.
		m.motion->velocity = {0.2f, 0};
		again.physics.StepObject(m, 0.5f);
		EXPECT_EQ(m.GetPosition().x, 0.1f);
		EXPECT_EQ(m.restTimer, 0.0f);
		// The rest position moves along with the object, so later drift is measured from the new
		// place.
		EXPECT_EQ(m.restPosition, m.GetPosition());
		m.motion->velocity = {};
		for (int i = 0; i < 9; ++i)
			again.physics.StepObject(m, 0.101f);
		EXPECT_TRUE(m.awake) << "the time before the move no longer counts";
		again.physics.StepObject(m, 0.101f);
		EXPECT_FALSE(m.awake);
	}

	TEST(PhysicsSystemTest, MovingCarrierCarriesWhatRestsOnIt)
	{
		PhysicsWorld world;
		PhysicalObject& carrier = world.Box({0, 100}, {0, 0, 200, 20}, PhysicsWorld::Solid, 0);
		carrier.carryMask = PhysicsWorld::Mover;
		carrier.motion->velocity = {100, 0};
		PhysicalObject& rider = world.Box({50, 90}, {0, 0, 10, 10}, PhysicsWorld::Mover, 0);
		// Support is a link set on the rider, not something found from geometry. The bystander
		// also stands on the carrier and has a category in its carry mask, but without this link
		// it stays behind.
		rider.supportObject = &carrier;
		PhysicalObject& bystander = world.Box({80, 90}, {0, 0, 10, 10}, PhysicsWorld::Mover, 0);
		world.physics.StepObject(carrier, 0.1f);
		EXPECT_FLOAT_EQ(carrier.GetPosition().x, 10.0f);
		// The carrier's 10 units over 0.1 s become a transient velocity of 100. The rider uses it
		// up in its own step, so the carrier has to be stepped first for both to move together.
		EXPECT_FLOAT_EQ(rider.motion->transientVelocity.x, 100.0f);
		EXPECT_EQ(bystander.motion->transientVelocity, (fpVector2{})) << "it does not rest on the carrier";
		world.physics.StepObject(rider, 0.1f);
		EXPECT_FLOAT_EQ(rider.GetPosition().x, 60.0f);
		EXPECT_EQ(rider.motion->velocity, (fpVector2{})) << "carried, not launched";
	}

	TEST(PhysicsSystemTest, WakeMaskWakesSleepersAroundTheStartBounds)
	{
		constexpr uint32_t Crate = 0x4;
		PhysicsWorld world;
		PhysicalObject& mover = world.Box({100, 100}, {0, 0, 10, 10}, PhysicsWorld::Mover, 0);
		mover.wakeMask = Crate;
		// Half a unit left of the start bounds; far along the path; beside the
		// start but of another category.
		PhysicalObject& near = world.Box({89.5f, 100}, {0, 0, 10, 10}, Crate, 0);
		// This box is exactly where the mover ends its step, x 150 to 160. It shows that waking
		// looks around the start bounds and not along the path or at the end.
		PhysicalObject& far = world.Box({150, 100}, {0, 0, 10, 10}, Crate, 0);
		PhysicalObject& other = world.Box({110.5f, 100}, {0, 0, 10, 10}, PhysicsWorld::Solid, 0);
		for (PhysicalObject* o : {&near, &far, &other})
			o->awake = false;

		world.physics.StepObject(mover, 0.1f);
		EXPECT_FALSE(near.awake) << "a mover standing still wakes nothing";
		mover.motion->velocity = {500, 0};
		world.physics.StepObject(mover, 0.1f);
		EXPECT_FLOAT_EQ(mover.GetPosition().x, 150.0f);
		EXPECT_TRUE(near.awake);
		EXPECT_TRUE(near.woken);
		EXPECT_FALSE(far.awake);
		EXPECT_FALSE(other.awake);
	}

	TEST(PhysicsSystemTest, LandingAppliesFrictionAndBounce)
	{
		struct Case
		{
			float friction, bounce;
			fpVector2 velocity;
		};
		// Full friction with no bounce stops both components on landing. No friction with full
		// bounce keeps the 50 along the floor and turns 100 into -100.
		for (const Case c : {Case{1, 0, {0, 0}}, Case{0, 1, {50, -100}}})
		{
			PhysicsWorld world;
			world.Box({0, 100}, {0, 0, 500, 20}, PhysicsWorld::Solid, 0);
			PhysicalObject& o = world.Box({0, 80}, {0, 0, 10, 10}, PhysicsWorld::Mover, PhysicsWorld::Solid);
			o.motion->velocity = {50, 100};
			o.groundFriction = c.friction;
			o.bounce = c.bounce;
			world.physics.StepObject(o, 0.2f);
			// The box wants to fall 20 units, but its bottom at 90 meets the floor at 100 after
			// 10, so y ends at 90. With full bounce it ends there too: the reversed speed is not
			// used until the next step.
			EXPECT_NEAR(o.GetPosition().y, 90.0f, 1e-3f);
			EXPECT_NEAR(o.motion->velocity.x, c.velocity.x, 1e-3f) << c.friction;
			EXPECT_NEAR(o.motion->velocity.y, c.velocity.y, 1e-3f) << c.bounce;
			EXPECT_GE(world.physics.GetMoveTestCount(), 1);
			world.physics.ReportDebugCounts();
			EXPECT_EQ(world.physics.GetMoveTestCount(), 0);
		}
	}

	TEST(PhysicsSystemTest, DebugCountsAreReportedWhenAskedAndAlwaysReset)
	{
		PhysicsWorld world;
		PhysicalObject& mover = world.Box({0, 0}, {0, 0, 10, 10}, PhysicsWorld::Mover, 0);
		PhysicalObject& sleeper = world.Box({100, 0}, {0, 0, 10, 10}, PhysicsWorld::Solid, 0);
		sleeper.awake = false;
		std::vector<std::string> lines;
		world.physics.SetLineSink([&](const std::string& line) { lines.push_back(line); });
		// Both passes do the same work and only the second prints. Reading 1 rather than 2 in the
		// printed lines proves that the silent pass cleared the counts as well.
		for (const bool report : {false, true})
		{
			world.physics.StepObject(mover, 0.1f);
			world.physics.StepObject(sleeper, 0.1f);
			world.physics.TestRect({95, -5, 20, 20}, PhysicsWorld::Solid);
			world.physics.SetDebugReport(report);
			world.physics.ReportDebugCounts();
			EXPECT_EQ(world.physics.GetIntegratedCount(), 0);
			EXPECT_EQ(world.physics.GetSleepingCount(), 0);
			EXPECT_EQ(world.physics.GetTestCount(), 0);
		}
		EXPECT_EQ(lines, (std::vector<std::string>{"Awake: 1", "Sleeping: 1", "Tests: 1"}));
	}

	TEST(PhysicsSystemTest, RetryingForeverEndsWithAWarningAndAFreeMove)
	{
		PhysicsWorld world;
		world.Box({20, 0}, {0, 0, 10, 10}, PhysicsWorld::Solid, 0);
		PhysicalObject& o = world.Box({0, 0}, {0, 0, 10, 10}, PhysicsWorld::Mover, PhysicsWorld::Solid);
		int calls = 0;
		world.physics.SetContactCallback([&](Contact& c) {
			++calls;
			c.retry = true;
		});
		fpVector2 at, normal;
		uint8_t flags[2] = {};
		int32_t counters[2] = {};
		// The target is reached straight through the box at x 20 to 30. After the second call the
		// move gives up on contacts, so a callback that keeps asking for a retry cannot hang the
		// step.
		EXPECT_TRUE(world.physics.Move(o, {40, 0}, at, normal, nullptr, 0, flags, counters));
		EXPECT_EQ(at, (fpVector2{40, 0}));
		EXPECT_EQ(calls, 2);
		EXPECT_TRUE(world.log.Sink().Contains("WARNING: Reached maximum collision runs. Investigate!"));
	}

	// A body overlapped by a hull is pushed out of it, but never into the
	// ground it stands on: pushed down, it ends its step where the move met
	// the hull (buried, it could never move again); pushed sideways along
	// the ground, it goes.
	TEST(PhysicsSystemTest, APushOutOfAHullNeverBuriesABodyInTheGround)
	{
		struct Case
		{
			const char* name;
			fpRect hull;
			fpVector2 end;
		};
		// In the first case the hull reaches 10 units into the body from above. The way out is
		// down into the ground, so the body just makes its step of 60 / 60 = 1 to the left. In the
		// second the hull starts at x 3 and the body's right edge is at 5, so it ends at -2 with
		// that edge on the hull.
		for (const Case c : {Case{"hull over the head", {-20, -60, 40, 55}, {-1, 0}},
				 Case{"hull at the right side", {3, -30, 40, 30}, {-2, 0}}})
		{
			SCOPED_TRACE(c.name);
			PhysicsWorld world;
			world.Box({0, 0}, {-100, 0, 200, 20}, PhysicsWorld::Solid, 0);
			world.Box({0, 0}, c.hull, PhysicsWorld::Solid, 0);
			// Feet on the ground at y 0; the hull 10 units into the head, or
			// 2 into the right side. A step of one unit to the left.
			PhysicalObject& o = world.Box({0, 0}, {-5, -15, 10, 15}, PhysicsWorld::Mover, PhysicsWorld::Solid);
			o.motion->velocity = {-60, 0};
			world.physics.StepObject(o, 1.0f / 60.0f);
			EXPECT_NEAR(o.GetPosition().x, c.end.x, 1e-3f);
			EXPECT_NEAR(o.GetPosition().y, c.end.y, 1e-3f);
		}
	}

	TEST(PhysicsSystemTest, TouchingContactsAllReachTheCallbackBeforeOneStops)
	{
		// Two boxes touching the mover's right side, one further along.
		struct Case
		{
			int ignored;
			int calls;
			float stop;
		};
		// With none or one of the touching boxes ignored, both are still reported and the mover
		// stays at 0. With both ignored the sweep goes on to the third box, at 30 - 10 = 20.
		for (const Case c : {Case{0, 2, 0}, Case{1, 2, 0}, Case{2, 3, 20}})
		{
			PhysicsWorld world;
			world.Box({10, 0}, {0, 0, 10, 4}, PhysicsWorld::Solid, 0);
			world.Box({10, 5}, {0, 0, 10, 4}, PhysicsWorld::Solid, 0);
			world.Box({30, 0}, {0, 0, 10, 10}, PhysicsWorld::Solid, 0);
			PhysicalObject& o = world.Box({0, 0}, {0, 0, 10, 10}, PhysicsWorld::Mover, PhysicsWorld::Solid);
			std::vector<float> distances;
			world.physics.SetContactCallback([&](Contact& contact) {
				distances.push_back(contact.distance);
				// Ignoring goes by the order of the calls, so the case does not depend on which
				// touching box is reported first.
				contact.ignore = int(distances.size()) <= c.ignored;
			});
			fpVector2 at, normal;
			uint8_t flags[2] = {};
			int32_t counters[2] = {};
			EXPECT_FALSE(world.physics.Move(o, {40, 0}, at, normal, nullptr, 0, flags, counters)) << c.ignored;
			EXPECT_EQ(int(distances.size()), c.calls) << c.ignored;
			EXPECT_EQ(distances[0], 0.0f);
			EXPECT_EQ(distances[1], 0.0f);
			EXPECT_FLOAT_EQ(at.x, c.stop) << c.ignored;
			EXPECT_EQ(normal, (fpVector2{-1, 0}));
		}
	}

	TEST(PhysicsSystemTest, AbortLeavesTheObjectWhereItWas)
	{
		PhysicsWorld world;
		world.Box({20, 0}, {0, 0, 10, 10}, PhysicsWorld::Solid, 0);
		PhysicalObject& o = world.Box({0, 0}, {0, 0, 10, 10}, PhysicsWorld::Mover, PhysicsWorld::Solid);
		world.physics.SetContactCallback([](Contact& c) {
			c.abort = true;
			c.velocityHandled = true;
		});
		// The start value differs from the object's position, so the check below shows that an
		// aborted move still writes its result.
		fpVector2 at{-1, -1}, normal;
		uint8_t flags[2] = {};
		int32_t counters[2] = {};
		// True does not mean that the target was reached: an aborted move returns it too, with the
		// position left at the start. Callers have to look at the position.
		EXPECT_TRUE(world.physics.Move(o, {40, 0}, at, normal, nullptr, 0, flags, counters));
		EXPECT_EQ(at, (fpVector2{0, 0}));
		EXPECT_EQ(flags[0], 1) << "an aborting contact's flags still count";
		EXPECT_EQ(counters[1], 1);

		o.motion->velocity = {400, 0};
		world.physics.StepObject(o, 0.1f);
		EXPECT_EQ(o.GetPosition(), (fpVector2{0, 0}));
		// The aborted step keeps the velocity as well, so the object will try the same move again
		// in its next step unless something changes.
		EXPECT_EQ(o.motion->velocity, (fpVector2{400, 0}));
	}

	TEST(PhysicsSystemTest, ObjectThatDoesNotCollideMovesFreelyAndIsSeenByNobody)
	{
		PhysicsWorld world;
		world.Box({20, 0}, {0, 0, 10, 10}, PhysicsWorld::Solid, 0);
		PhysicalObject& ghost = world.Box({0, 0}, {0, 0, 10, 10}, PhysicsWorld::Solid, PhysicsWorld::Solid);
		ghost.collides = false;
		int calls = 0;
		world.physics.SetContactCallback([&](Contact&) { ++calls; });
		fpVector2 at, normal;
		uint8_t flags[2] = {};
		int32_t counters[2] = {};
		EXPECT_TRUE(world.physics.Move(ghost, {40, 0}, at, normal, nullptr, 0, flags, counters));
		EXPECT_EQ(at, (fpVector2{40, 0}));
		// The first counter holds the candidates looked at. Zero means that the ghost's move skips
		// the search altogether instead of finding the box and letting it pass.
		EXPECT_EQ(counters[0], 0);

		// The ghost now stands at (60, 0), in the way of a mover from (40, 0).
		ghost.SetPosition({60, 0});
		PhysicalObject& o = world.Box({40, 0}, {0, 0, 10, 10}, PhysicsWorld::Mover, PhysicsWorld::Solid);
		EXPECT_TRUE(world.physics.Move(o, {80, 0}, at, normal, nullptr, 0, flags, counters));
		EXPECT_EQ(at, (fpVector2{80, 0}));
		EXPECT_EQ(calls, 0);
		// The rectangle covers the ghost at x 60 to 70 but not the solid box at 20 to 30, so a hit
		// could come only from the ghost. The same holds for the query and the ray below.
		EXPECT_FALSE(world.physics.TestRect({55, 0, 20, 10}, PhysicsWorld::Solid));
		std::vector<PhysicalObject*> found;
		EXPECT_FALSE(world.physics.QueryRect({55, 0, 20, 10}, PhysicsWorld::Solid, found));
		float distance = 0;
		EXPECT_FALSE(world.physics.RayCast({50, 5}, {1, 0}, 100, PhysicsWorld::Solid, nullptr, distance));
		EXPECT_EQ(distance, 100.0f);
	}

	TEST(PhysicsSystemTest, SensorsReportFirstAndNeverBlock)
	{
		PhysicsWorld world;
		world.Box({15, 0}, {0, 0, 3, 10}, PhysicsWorld::Solid, 0, true, true);
		world.Box({30, 0}, {0, 0, 10, 10}, PhysicsWorld::Solid, 0);
		PhysicalObject& o = world.Box({0, 0}, {0, 0, 10, 10}, PhysicsWorld::Mover, PhysicsWorld::Solid);
		std::vector<bool> seen;
		world.physics.SetContactCallback([&](Contact& c) { seen.push_back(c.sensor); });
		fpVector2 at, normal;
		uint8_t flags[2] = {};
		int32_t counters[2] = {};
		EXPECT_FALSE(world.physics.Move(o, {40, 0}, at, normal, nullptr, 0, flags, counters));
		// The callback leaves the contact unchanged, so the sensor lets the mover through by
		// itself. The mover passes x 15 to 18 and stops where its right edge meets the solid box,
		// at 30 - 10 = 20.
		EXPECT_EQ(seen, (std::vector<bool>{true, false}));
		EXPECT_FLOAT_EQ(at.x, 20.0f);
		EXPECT_EQ(normal, (fpVector2{-1, 0}));
	}

	TEST(PhysicsSystemTest, MovesTooDeepInCallbacksRunUnchecked)
	{
		PhysicsWorld world;
		world.Box({20, 0}, {0, 0, 10, 10}, PhysicsWorld::Solid, 0);
		PhysicalObject& o = world.Box({0, 0}, {0, 0, 10, 10}, PhysicsWorld::Mover, PhysicsWorld::Solid);
		std::vector<bool> freeAtDepth;
		world.physics.SetContactCallback([&](Contact&) {
			fpVector2 at, normal;
			uint8_t flags[2] = {};
			int32_t counters[2] = {};
			// Each nested move meets the box and calls back again until the limit is reached. The
			// result is stored after the inner call returns, so the deepest move comes first in
			// the list.
			freeAtDepth.push_back(world.physics.Move(o, {40, 0}, at, normal, nullptr, 5, flags, counters));
		});
		fpVector2 at, normal;
		uint8_t flags[2] = {};
		int32_t counters[2] = {};
		EXPECT_FALSE(world.physics.Move(o, {40, 0}, at, normal, nullptr, 5, flags, counters));
		EXPECT_FLOAT_EQ(at.x, 10.0f) << "the outer move is intact";
		// Three moves are checked, the outer one and two nested ones, and the next level runs
		// free. Its true comes first, followed by the two blocked moves around it; the outer
		// result is checked separately.
		EXPECT_EQ(freeAtDepth, (std::vector<bool>{true, false, false}));
		EXPECT_TRUE(world.log.Sink().Contains("ERROR"));
	}

	// The moving body's own shape picks the test: a rectangle meets the block,
	// a polygon of the same extent has no test against anything and is never
	// read as a rectangle.
	TEST(PhysicsSystemTest, AMoveTestsTheMovingBodysOwnShape)
	{
		struct Case
		{
			const char* what;
			// A factory rather than a finished shape, so each world gets a new one that belongs to
			// its own object.
			std::function<ShapeRef()> shape;
			bool blocked;
			float stop;
		};
		const Case cases[] = {
			{"rectangle", [] { return ShapeRef(new RectShape({0, 0, 100, 100}, true)); }, true, 100.0f},
			{"polygon",
				[] {
					Polygon square;
					square.points = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
					square.Refresh();
					return ShapeRef(new PolyShape(square));
				},
				false, 300.0f},
		};
		for (const Case& c : cases)
		{
			PhysicsWorld world;
			world.Box({200, 0}, {0, 0, 100, 100}, PhysicsWorld::Solid, 0);
			// Assembled by hand because the fixture's Box can only make rectangles.
			PhysicalObject& o = world.Make({0, 0});
			o.AddBody(c.shape(), PhysicsWorld::Mover, PhysicsWorld::Solid, false);
			world.Attach(o);
			fpVector2 at, normal;
			uint8_t flags[2] = {};
			int32_t counters[2] = {};
			EXPECT_EQ(world.physics.Move(o, {300, 0}, at, normal, nullptr, 0, flags, counters), !c.blocked) << c.what;
			EXPECT_FLOAT_EQ(at.x, c.stop) << c.what;
			EXPECT_EQ(counters[0], 1) << c.what << ": the block is a candidate either way";
			// The second counter holds real contacts. The polygon finds the block as a candidate
			// but has no test to run against it, so it passes and reaches 300, while the rectangle
			// stops at 200 - 100 = 100.
			EXPECT_EQ(counters[1], c.blocked ? 1 : 0) << c.what;
		}
	}

	TEST(PhysicsSystemTest, SweepPointFindsTheFirstBodyWithinReach)
	{
		PhysicsWorld world;
		world.Box({0, 50}, {0, 0, 100, 10}, PhysicsWorld::Solid, 0);
		// Lies in front of the solid box, with its top at 20 against 50, so only the mask or the
		// ignored object can let the sweep reach the farther one.
		PhysicalObject& near = world.Box({0, 20}, {0, 0, 100, 5}, PhysicsWorld::Mover, 0, true, false, 2);
		struct Case
		{
			const char* name;
			fpVector2 start;
			float reach;
			uint32_t mask;
			const PhysicalObject* ignore;
			bool hit;
			float distance;
		};
		// The 1 x 1 square's bottom meets a top at y after y - start.y - 1.
		const Case cases[] = {
			{"the first of the mask", {10, 0}, 100, PhysicsWorld::Solid | PhysicsWorld::Mover, nullptr, true, 19},
			{"the ignored body never counts", {10, 0}, 100, PhysicsWorld::Solid | PhysicsWorld::Mover, &near, true,
				49},
			{"other categories never count", {10, 0}, 100, PhysicsWorld::Solid, nullptr, true, 49},
			{"just within the reach", {10, 0}, 49.5f, PhysicsWorld::Solid, nullptr, true, 49},
			{"beyond the reach", {10, 0}, 48.5f, PhysicsWorld::Solid, nullptr, false, 48.5f},
			{"touching at the start", {10, 55}, 0, PhysicsWorld::Solid, nullptr, true, 0},
			{"a reach below zero", {10, 0}, -5, PhysicsWorld::Solid, nullptr, false, -5},
		};
		for (const Case& c : cases)
		{
			SCOPED_TRACE(c.name);
			float distance = -1;
			EXPECT_EQ(world.physics.SweepPoint(c.start, {0, 1}, c.reach, c.mask, c.ignore, distance), c.hit);
			// On a miss the distance comes back as the reach, even a negative one, so the value
			// alone does not tell a hit from a miss. With a reach of 0 an overlap at the start
			// still counts as a hit.
			EXPECT_NEAR(distance, c.distance, 1e-3f);
		}
	}
}
