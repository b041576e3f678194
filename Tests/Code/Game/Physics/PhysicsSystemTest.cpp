#include "Game/Physics/PhysicsSystem.h"

#include "Code/Game/Physics/PhysicsFixture.h"

#include <gtest/gtest.h>

namespace vek
{
	using test::PhysicsWorld;

	TEST(PhysicsSystemTest, ZeroTimeAndSleepersAreNotIntegrated)
	{
		PhysicsWorld world;
		PhysicalObject& o = world.Box({0, 0}, {0, 0, 10, 10}, PhysicsWorld::Mover, PhysicsWorld::Solid);
		o.motion->velocity = {100, 0};
		world.physics.StepObject(o, 0.0f);
		EXPECT_EQ(o.GetPosition(), (fpVector2{0, 0}));
		EXPECT_EQ(world.physics.GetIntegratedCount(), 0);
		o.awake = false;
		world.physics.StepObject(o, 0.1f);
		EXPECT_EQ(o.GetPosition(), (fpVector2{0, 0}));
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
		EXPECT_EQ(o.GetPosition(), (fpVector2{0.5f * 10.0f, 0.5f * (0.5f * 100.0f)}));
		EXPECT_EQ(o.motion->velocity, (fpVector2{10, 50}));
	}

	TEST(PhysicsSystemTest, LandingAppliesFrictionAndBounce)
	{
		struct Case
		{
			float friction, bounce;
			fpVector2 velocity;
		};
		for (const Case c : {Case{1, 0, {0, 0}}, Case{0, 1, {50, -100}}})
		{
			PhysicsWorld world;
			world.Box({0, 100}, {0, 0, 500, 20}, PhysicsWorld::Solid, 0);
			PhysicalObject& o = world.Box({0, 80}, {0, 0, 10, 10}, PhysicsWorld::Mover, PhysicsWorld::Solid);
			o.motion->velocity = {50, 100};
			o.groundFriction = c.friction;
			o.bounce = c.bounce;
			world.physics.StepObject(o, 0.2f);
			EXPECT_NEAR(o.GetPosition().y, 90.0f, 1e-3f);
			EXPECT_NEAR(o.motion->velocity.x, c.velocity.x, 1e-3f) << c.friction;
			EXPECT_NEAR(o.motion->velocity.y, c.velocity.y, 1e-3f) << c.bounce;
		}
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
		EXPECT_TRUE(world.physics.Move(o, {40, 0}, at, normal, nullptr, 0, flags, counters));
		EXPECT_EQ(at, (fpVector2{40, 0}));
		EXPECT_EQ(calls, 2);
		EXPECT_TRUE(world.log.Sink().Contains("WARNING: Reached maximum collision runs. Investigate!"));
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
			freeAtDepth.push_back(world.physics.Move(o, {40, 0}, at, normal, nullptr, 5, flags, counters));
		});
		fpVector2 at, normal;
		uint8_t flags[2] = {};
		int32_t counters[2] = {};
		EXPECT_FALSE(world.physics.Move(o, {40, 0}, at, normal, nullptr, 5, flags, counters));
		EXPECT_FLOAT_EQ(at.x, 10.0f) << "the outer move is intact";
		EXPECT_EQ(freeAtDepth, (std::vector<bool>{true, false, false}));
		EXPECT_TRUE(world.log.Sink().Contains("ERROR"));
	}
}
