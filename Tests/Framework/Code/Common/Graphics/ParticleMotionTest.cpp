/*
 * Steps small effects built from parameter XML and compares what their particles, velocities and
 * previous states hold with values worked out by hand. The tests read these arrays by index, so
 * each first brings an effect to a known count, mostly the single particle that One() gives. A
 * SeededRandom stands before the effects that are stepped, so whatever they draw from the
 * program-wide generator repeats from run to run. Update goes through the switch to fixed steps,
 * while Step moves the particles by exactly the time passed.
 */
#include "Common/Graphics/ParticleEffect.h"

#include "Framework/Code/Common/Graphics/ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace vek
{
	namespace
	{
		using test::EffectUnderTest;
		using test::Param;

		constexpr float Dt = 1.0f / 60.0f;

		// One particle at the first step, none after.
		std::string One() { return Param("EmitterCount", "1") + Param("EmitterSpawnRate", "0") + Param("EmitterLoop", "1"); }

		TEST(ParticleMotionTest, ALocalAccelerationSwitchesToFixedStepsUntilClearOrRestart)
		{
			test::SeededRandom random;
			// An acceleration of 0 counts as none, so naming the parameter is not enough to switch
			// the effect over.
			EffectUnderTest none(One() + Param("ParticleAccelerationLocalX", "0"));
			none.effect->Update(Dt);
			EXPECT_FALSE(none.effect->IsFixedStep());

			EffectUnderTest fx(One() + Param("ParticleLife", "10") + Param("ParticleAccelerationLocalY", "5"));
			fx.effect->Update(0.05f);
			ASSERT_TRUE(fx.effect->IsFixedStep());
			ASSERT_EQ(fx.effect->GetPreviousStates().size(), 1u);
			// The first update makes the switch but runs no fixed step yet. The previous state
			// therefore equals the current one, and stepped time trails total time by the whole
			// 0.05.
			EXPECT_EQ(fx.effect->GetPreviousStates()[0].x, fx.effect->GetParticles()[0].x);
			EXPECT_EQ(fx.effect->GetInterpolation(), 0.0f);
			EXPECT_DOUBLE_EQ(fx.effect->GetSteppedTime(), fx.effect->GetTotalTime() - 0.05f);

			// From now on in whole fixed steps, the rest left for the drawing.
			const float yBefore = fx.effect->GetParticles()[0].y;
			fx.effect->Update(0.05f);
			// The second update has its own 0.05 and the 0.05 left from the first to work off.
			// What remains afterwards must be less than one fixed step, or a step was left out.
			const double behind = fx.effect->GetTotalTime() - fx.effect->GetSteppedTime();
			EXPECT_GE(behind, 0.0);
			EXPECT_LT(behind, ParticleEffect::FixedStep);
			EXPECT_GE(fx.effect->GetInterpolation(), 0.0f);
			EXPECT_LT(fx.effect->GetInterpolation(), 1.0f);
			EXPECT_NE(fx.effect->GetParticles()[0].y, yBefore);
			EXPECT_EQ(fx.effect->GetPreviousStates().size(), fx.Count());

			fx.effect->Restart();
			EXPECT_FALSE(fx.effect->IsFixedStep());
			EXPECT_TRUE(fx.effect->GetPreviousStates().empty());
			// Restart drops the mode but not the definition's acceleration, so the next update
			// switches again.
			fx.effect->Update(Dt);
			EXPECT_TRUE(fx.effect->IsFixedStep());
			fx.effect->Clear();
			EXPECT_FALSE(fx.effect->IsFixedStep());
			EXPECT_EQ(fx.Count(), 0u);
		}

		TEST(ParticleMotionTest, AirResistanceBeyondTheStepStopsAComponentWithoutReversingIt)
		{
			test::SeededRandom random;
			// Direction 30 gives both components a start speed, so neither is zero merely because
			// it began so. Resistance 100 over 1/60 s comes to about 1.67; a plain factor of 1 -
			// 1.67 = -0.67 would turn the particle back, hence the stop at exactly 0.
			EffectUnderTest fx(One() + Param("EmitterRange", "0") + Param("EmitterDirection", "30") +
				Param("ParticleAirResistance", "100") + Param("ParticleGravityScale", "1"));
			fx.effect->Step(Dt);
			ASSERT_EQ(fx.Count(), 1u);
			const ParticleEffect::Velocity& v = fx.effect->GetVelocities()[0];
			EXPECT_EQ(v.x, 0.0f);
			EXPECT_EQ(v.y, 0.0f);
			const ParticleEffect::Particle& p = fx.effect->GetParticles()[0];
			EXPECT_EQ(p.localVelocityX, 0.0f);
			EXPECT_EQ(p.localVelocityY, 0.0f);
			// Half the start speed over half the step, from the trapezoid.
			EXPECT_GT(p.x, 0.0f);
		}

		TEST(ParticleMotionTest, AnInfiniteParticleAgesRoundItsLifetime)
		{
			test::SeededRandom random;
			EffectUnderTest fx(One() + Param("ParticleLife", "2") + Param("ParticleInfinite", "1"));
			fx.effect->Step(1.9f);
			ASSERT_EQ(fx.Count(), 1u);
			fx.effect->Step(0.2f);
			ASSERT_EQ(fx.Count(), 1u);
			// 1.9 + 0.2 = 2.1, which is 0.1 past the lifetime of 2. The age wraps to that rest
			// instead of starting again from 0.
			EXPECT_NEAR(fx.effect->GetParticles()[0].age, 0.1f, 1e-5f);

			// The same two steps without the infinite flag remove the particle, and with a spawn
			// rate of 0 no other takes its place.
			EffectUnderTest mortal(One() + Param("ParticleLife", "2"));
			mortal.effect->Step(1.9f);
			mortal.effect->Step(0.2f);
			EXPECT_EQ(mortal.Count(), 0u);
		}

		TEST(ParticleMotionTest, FlipMirrorsDirectionsRotationsAngularSpeedsAndTurning)
		{
			const std::string parameters = One() + Param("EmitterRange", "0") + Param("EmitterDirection", "30") +
				Param("EmitterInitialRotation", "20") + Param("EmitterInitialRotationSpeed", "45") +
				Param("ParticleTurn", "2") + Param("ParticleAccelerationAngular", "10") + Param("EmitterOffsetX", "4");
			const auto run = [&](bool flip) {
				// Seeding anew in each run gives both effects the same draws, so the mirror is the
				// only difference between them. The generator is put back when the lambda returns,
				// though the effect lives on.
				test::SeededRandom random;
				auto fx = std::make_unique<EffectUnderTest>(parameters);
				// Mirror and rotation must be set before the first step, because the only particle
				// spawns there.
				fx->effect->SetMirrored(flip);
				fx->effect->SetRotation(0.3f);
				for (int i = 0; i < 5; ++i)
					fx->effect->Step(Dt);
				return fx;
			};
			const auto plain = run(false);
			const auto flipped = run(true);
			ASSERT_EQ(plain->Count(), 1u);
			ASSERT_EQ(flipped->Count(), 1u);
			const ParticleEffect::Velocity& a = plain->effect->GetVelocities()[0];
			const ParticleEffect::Velocity& b = flipped->effect->GetVelocities()[0];
			const ParticleEffect::Particle& p = plain->effect->GetParticles()[0];
			const ParticleEffect::Particle& q = flipped->effect->GetParticles()[0];
			EXPECT_EQ(flipped->effect->GetSpawns()[0].flipSign, -1.0f);
			// Mirrored about the effect's rotation: angles measured from it change sign.
			const float base = 0.3f;
			const auto angle = [](float x, float y) { return std::atan2(y, x); };
			// If the plain velocity points to base + 0.5, the flipped one must point to base -
			// 0.5; the speed stays the same.
			EXPECT_NEAR(angle(a.x, a.y) - base, -(angle(b.x, b.y) - base), 1e-4f);
			EXPECT_NEAR(std::hypot(a.x, a.y), std::hypot(b.x, b.y), 1e-3f);
			EXPECT_NEAR(a.angular, -b.angular, 1e-6f);
			EXPECT_NEAR(p.rotation - base, -(q.rotation - base), 1e-5f);

			// The offset turns by the base rotation, negated under flip.
			const int32_t k = plain->effect->SpawnParticle(base, {0.0f, 0.0f}, {0.0f, 0.0f}, -1);
			const int32_t l = flipped->effect->SpawnParticle(base, {0.0f, 0.0f}, {0.0f, 0.0f}, -1);
			// The new particle is found by the returned index, since the effect still holds the
			// one from the steps.
			const ParticleEffect::Particle& s = plain->effect->GetParticles()[std::size_t(k)];
			const ParticleEffect::Particle& t = flipped->effect->GetParticles()[std::size_t(l)];
			// Both vectors passed in are zero, so the position is the offset alone: (4, 0) turned
			// by 0.3 is about (3.82, 1.18), and (3.82, -1.18) under flip.
			EXPECT_NEAR(s.x, 4.0f * std::cos(base), 1e-5f);
			EXPECT_NEAR(s.y, 4.0f * std::sin(base), 1e-5f);
			EXPECT_NEAR(t.x, 4.0f * std::cos(base), 1e-5f);
			EXPECT_NEAR(t.y, -4.0f * std::sin(base), 1e-5f);
		}
	}
}
