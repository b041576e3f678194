/*
 * Drives FlyMovementSimulator on a single flier and reads the result from its body's motion.
 * Update turns the flier's input, fixed speed and knockback into velocity or acceleration, while
 * LimitSpeed is called on its own to cap the velocity. The body is a plain member of the fixture,
 * so no physics step alters the motion between two calls and the expected numbers follow from the
 * tuning set in the constructor.
 */
#include "Game/Simulators/Movement/FlyMovementSimulator.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Entities/FlyMovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Sequences/Sequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace vek
{
	namespace
	{
		class FlyMovementSimulatorTest : public test::SimulatorTestWorld
		{
		protected:
			FlyMovementSimulatorTest()
			{
				auto record = std::make_shared<FlyMovementComponentDefinition>();
				record->acceleration = 400.0f;
				record->maxSpeed = 100.0f;
				record->bounceMaxSpeedIncrease = 50.0f;
				record->bounceTime = 2.0f;
				definition_ = record.get();
				Entity& entity = Spawn({{FlyMovementComponent::ComponentTypeIndex, record}});
				flier = entity.GetComponentIfPresent<FlyMovementComponent>();
				// The body the flier steers, without a physics world behind it.
				flier->physics = &body;
				UpdateEveryEntity();
			}

			void Fly(float step = 0.1f) { simulator.Update(Step(step)); }

			static float Length(const fpVector2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }

			FlyMovementSimulator simulator{Collection(), World()};
			PhysicsComponent body;
			FlyMovementComponent* flier = nullptr;
			const FlyMovementComponentDefinition* definition_ = nullptr;
		};

		TEST_F(FlyMovementSimulatorTest, KnockbackHoldsItsVelocityWhileItsTimeIsLeftAtTheStart)
		{
			flier->knockbackVelocity = {300.0f, -40.0f};
			flier->knockbackTime = 0.25f;
			// Three steps of 0.1 s: the third begins at 0.05 s left, so it still
			// holds; the fourth begins below 0 and the behaviour's input acts.
			for (int i = 0; i < 3; ++i)
			{
				flier->flyInput = {-1.0f, 0.0f};
				flier->fixedSpeed = 70.0f;
				body.motion.velocity = {0.0f, 0.0f};
				Fly();
				EXPECT_EQ(body.motion.velocity, (fpVector2{300.0f, -40.0f})) << "update " << i;
			}
			// The fixed speed of 70 is still set from the loop, so the input now gives a velocity
			// of 70 to the left instead of an acceleration.
			flier->flyInput = {-1.0f, 0.0f};
			Fly();
			EXPECT_EQ(body.motion.velocity, (fpVector2{-70.0f, 0.0f}));
		}

		TEST_F(FlyMovementSimulatorTest, FlyInputAcceleratesForOneUpdateOnly)
		{
			flier->flyInput = {0.0f, 1.0f};
			Fly();
			EXPECT_EQ(body.motion.acceleration, (fpVector2{0.0f, 400.0f}));
			// The update uses the input up, so a behaviour has to set it again before each update
			// to keep accelerating.
			EXPECT_EQ(flier->flyInput, (fpVector2{0.0f, 0.0f}));
			Fly();
			EXPECT_EQ(body.motion.acceleration, (fpVector2{0.0f, 0.0f}));
		}

		TEST_F(FlyMovementSimulatorTest, SpeedLimitFollowsTheBounceBoostAndSparesAFixedSpeed)
		{
			struct Case
			{
				float fixedSpeed;
				float bounceTime;
				float expectedSpeed;
			};
			// Top speed 100, raised by up to 50 over a bounce time of 2 s.
			const Case cases[] = {
				{0.0f, 0.0f, 100.0f},
				{0.0f, 1.0f, 125.0f},
				{0.0f, 4.0f, 150.0f}, // clamped to the whole increase
				{0.0f, -1.0f, 100.0f},
				{500.0f, 0.0f, 1000.0f}, // a fixed speed is never limited
			};
			// A bounce time of 1 is half of 2 and adds 25; 4 is clamped to the full 50 and -1 to
			// none. The velocity is set anew in each case because LimitSpeed overwrites it; (600,
			// 800) has length 1000.
			for (const Case& c : cases)
			{
				flier->fixedSpeed = c.fixedSpeed;
				flier->bounceTime = c.bounceTime;
				body.motion.velocity = {600.0f, 800.0f};
				simulator.LimitSpeed();
				EXPECT_NEAR(Length(body.motion.velocity), c.expectedSpeed, 1e-3f) << c.bounceTime;
				EXPECT_NEAR(body.motion.velocity.x / body.motion.velocity.y, 0.75f, 1e-5f) << "direction kept";
			}

			body.motion.velocity = {30.0f, 40.0f};
			flier->fixedSpeed = 0.0f;
			flier->bounceTime = 0.0f;
			simulator.LimitSpeed();
			EXPECT_EQ(body.motion.velocity, (fpVector2{30.0f, 40.0f})) << "slower than the limit";
		}

		TEST_F(FlyMovementSimulatorTest, CutsceneLeavesFrozenFliersUntouched)
		{
			auto scene = std::make_shared<Sequence>();
			scene->typeName = "Cutscene";
			Level().activeSequences.push_back(scene);
			// The flier is held while a sequence of type Cutscene is active and its owner carries
			// this flag. Held, it keeps its input and timers for later.
			flier->owner->scriptFlag = true;
			flier->flyInput = {1.0f, 0.0f};
			flier->knockbackTime = 0.5f;
			flier->bounceTime = 1.0f;
			Fly();
			EXPECT_EQ(flier->flyInput, (fpVector2{1.0f, 0.0f}));
			EXPECT_FLOAT_EQ(flier->knockbackTime, 0.5f);
			EXPECT_FLOAT_EQ(flier->bounceTime, 1.0f);

			// Not frozen: the same scene does not stop it.
			flier->owner->scriptFlag = false;
			Fly();
			EXPECT_FLOAT_EQ(flier->knockbackTime, 0.4f);
			EXPECT_FLOAT_EQ(flier->bounceTime, 0.9f);
			// The input is used up even though the knockback still has 0.4 s to run.
			EXPECT_EQ(flier->flyInput, (fpVector2{0.0f, 0.0f}));
		}
	}
}
