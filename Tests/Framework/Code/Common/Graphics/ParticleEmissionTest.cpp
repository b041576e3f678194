/*
 * Checks when emitters release particles, how many, from which emitter copy, and where new ones go
 * in the particle list. EmittedPerStep advances an effect and records how far the list grew in
 * each step; the table checks then judge those counts. Later tests look directly at the parallel
 * lists of particles, velocities and spawns, including their capacity. Steps are a sixtieth of a
 * second and the random source is seeded, so the figures repeat from run to run.
 */
#include "Common/Graphics/ParticleEffect.h"

#include "Framework/Code/Common/Graphics/ParticleTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::EffectUnderTest;
		using test::Param;
		using ::testing::ElementsAre;

		constexpr float Dt = 1.0f / 60.0f;

		// How many particles each of the steps emitted.
		std::vector<int> EmittedPerStep(ParticleEffect& effect, int steps)
		{
			std::vector<int> emitted;
			for (int i = 0; i < steps; ++i)
			{
				// The growth of the list equals the emission as long as no particle dies during
				// the run. Callers therefore give particles a life longer than the steps they
				// count.
				const std::size_t before = effect.GetParticles().size();
				effect.Step(Dt);
				emitted.push_back(static_cast<int>(effect.GetParticles().size() - before));
			}
			return emitted;
		}

		// The indices of the steps that emitted anything, in rising order, so front() is the first
		// such step and back() the last.
		std::vector<int> StepsThatEmitted(const std::vector<int>& emitted)
		{
			std::vector<int> steps;
			for (std::size_t i = 0; i < emitted.size(); ++i)
				if (emitted[i] != 0)
					steps.push_back(static_cast<int>(i));
			return steps;
		}

		// Rows pair emitter parameters with a number of steps and a check of the counts. The check
		// also gets the effect, already advanced by those steps, so it can go on from there.
		TEST(ParticleEmissionTest, TheEmitterCycleReleasesItsParticlesAtItsRate)
		{
			struct Case
			{
				const char* what;
				std::string parameters;
				int steps;
				std::function<void(ParticleEffect&, const std::vector<int>&)> check;
			};
			// Long-lived particles, so that what a step adds is what it emitted.
			const std::string keep = Param("ParticleLife", "100");
			const std::vector<Case> cases = {
				{"one cycle of ten a second, then finished", Param("EmitterLoop", "2") + Param("ParticleLife", "1.5"), 70,
					[](ParticleEffect& effect, const std::vector<int>& emitted) {
						int total = 0;
						for (int n : emitted)
							total += n;
						// Ten a second for one second, but summed in float steps: the tenth may
						// fall just past the end of the cycle, so 9 is accepted as well.
						EXPECT_GE(total, 9);
						EXPECT_LE(total, 10);
						EXPECT_LT(StepsThatEmitted(emitted).back(), 60);
						// After 70 steps, about 1.17 seconds, emission is over but particles with
						// a life of 1.5 remain. The last can live until about step 150, and the
						// 120 further updates reach step 190.
						EXPECT_FALSE(effect.IsFinished());
						for (int i = 0; i < 120; ++i)
							effect.Update(Dt);
						EXPECT_TRUE(effect.IsFinished());
					}},
				{"a count of five in the first step of every cycle",
					keep + Param("EmitterCount", "5") + Param("EmitterSpawnRate", "0"), 150,
					[](ParticleEffect&, const std::vector<int>& emitted) {
						const std::vector<int> at = StepsThatEmitted(emitted);
						// 150 steps are 2.5 seconds, so cycles begin at 0, 1 and 2 seconds. The
						// later two may slip by a step through rounding. With a count, rate 0
						// releases the whole count at once.
						ASSERT_EQ(at.size(), 3u);
						EXPECT_EQ(at[0], 0);
						EXPECT_NEAR(at[1], 60, 1);
						EXPECT_NEAR(at[2], 120, 1);
						for (int step : at)
							EXPECT_EQ(emitted[std::size_t(step)], 5);
					}},
				{"a spawn delay at the start of every cycle", keep + Param("EmitterSpawnDelay", "0.5"), 180,
					[](ParticleEffect&, const std::vector<int>& emitted) {
						const std::vector<int> at = StepsThatEmitted(emitted);
						ASSERT_FALSE(at.empty());
						// Half a second is 30 steps, less one for rounding. The cycle runs from
						// about step 30 to 90, the next delay from 90 to 120, so the steps
						// strictly between 90 and 119 must be silent and emission must resume
						// after 120.
						EXPECT_GE(at.front(), 29);
						// The cycle's second runs after the delay, and the next delay follows.
						for (int step : at)
							EXPECT_FALSE(step > 90 && step < 119) << step;
						EXPECT_GT(at.back(), 120);
					}},
				{"a rate of 1000 gives 16 or 17 a step", keep + Param("EmitterLoop", "1") + Param("EmitterSpawnRate", "1000"),
					20,
					[](ParticleEffect&, const std::vector<int>& emitted) {
						// 1000 / 60 is 16.67; the fraction is carried over, so the steps alternate
						// between 16 and 17.
						for (int n : emitted)
						{
							EXPECT_GE(n, 16);
							EXPECT_LE(n, 17);
						}
					}},
				{"a rate beyond the cap gives 100 a step and saves the rest",
					keep + Param("EmitterLoop", "1") + Param("EmitterSpawnRate", "10000"), 5,
					[](ParticleEffect& effect, const std::vector<int>& emitted) {
						EXPECT_THAT(emitted, ElementsAre(100, 100, 100, 100, 100));
						// The accumulator holds unspent time. A step brings 166.67 particles'
						// worth and 100 are released, so 66.67 times 0.0001 seconds, about 0.0067,
						// is left each time; five steps leave about 0.033.
						EXPECT_GT(effect.GetSpawnAccumulator(), 0.03f);
					}},
				{"rate 0 without a limit gives 100 a step", keep + Param("EmitterSpawnRate", "0"), 3,
					[](ParticleEffect&, const std::vector<int>& emitted) {
						EXPECT_THAT(emitted, ElementsAre(100, 100, 100));
					}},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				test::SeededRandom random;
				EffectUnderTest fx(c.parameters);
				c.check(*fx.effect, EmittedPerStep(*fx.effect, c.steps));
			}
		}

		// A cycle's particles go into storage made for the most it can
		// release: a later cycle rolling more than the first never grows it,
		// as a water surface's ripples (two or three a second, each living
		// less than a second) grew theirs in the middle of a warm game.
		TEST(ParticleEmissionTest, ACyclesParticlesFitTheRoomMadeAsTheFirstBegan)
		{
			// Particles live 0.8 of the one-second cycle, so those of one cycle are gone before
			// the next begins and the most alive at once is one cycle's count.
			const std::string ripples = Param("EmitterLife", "1") + Param("EmitterSpawnRate", "0") +
				Param("EmitterCount", "3", Param("Random", "1")) + Param("ParticleLife", "0.8");
			// A few seeds: some roll fewer particles first than later.
			for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
			{
				SCOPED_TRACE(seed);
				test::SeededRandom random(seed);
				EffectUnderTest fx(ripples);
				fx.effect->Step(Dt);
				ASSERT_FALSE(fx.effect->GetParticles().empty());
				// Read after the first step, when the cycle has begun and the storage exists. The
				// velocity and spawn lists are held to the same rule.
				const std::size_t room = fx.effect->GetParticles().capacity();
				EXPECT_GE(room, 3u);
				const std::size_t velocities = fx.effect->GetVelocities().capacity();
				const std::size_t spawns = fx.effect->GetSpawns().capacity();
				std::size_t most = 0;
				for (int step = 0; step < 60 * 30; ++step)
				{
					fx.effect->Step(Dt);
					most = std::max(most, fx.effect->GetParticles().size());
				}
				// Over 30 seconds some cycle must really reach three; otherwise the unchanged
				// capacity would prove nothing.
				EXPECT_EQ(most, 3u);
				EXPECT_EQ(fx.effect->GetParticles().capacity(), room);
				EXPECT_EQ(fx.effect->GetVelocities().capacity(), velocities);
				EXPECT_EQ(fx.effect->GetSpawns().capacity(), spawns);
			}
		}

		TEST(ParticleEmissionTest, SegmentSpawnTypesChooseTheEmitterCopy)
		{
			struct Case
			{
				const char* type;
				std::vector<int32_t> transforms;  // of the first six particles; empty: any of the three
			};
			const std::vector<Case> cases = {
				{"0", {0, 1, 2, 0, 1, 2}},
				{"2", {0, 1, 2, 0, 1, 2}},
				{"3", {}},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.type);
				test::SeededRandom random;
				EffectUnderTest fx(Param("ParticleLife", "100") + Param("EmitterSpawnRate", "60") +
					Param("SegmentCount", "3") + Param("SegmentSpawnType", c.type));
				// A random choice gets 30 steps so that all three copies turn up; the fixed orders
				// need six.
				const std::vector<int> emitted = EmittedPerStep(*fx.effect, c.transforms.empty() ? 30 : 6);
				// Type 0 puts a particle on every copy at once, three a step, while the others
				// place one. The std::string compares the text and not the pointers.
				EXPECT_EQ(emitted[0], c.type == std::string("0") ? 3 : 1);
				std::vector<int32_t> transforms;
				for (const ParticleEffect::Spawn& spawn : fx.effect->GetSpawns())
					transforms.push_back(spawn.transform);
				if (c.transforms.empty())
				{
					const std::set<int32_t> seen(transforms.begin(), transforms.end());
					EXPECT_EQ(seen, (std::set<int32_t>{0, 1, 2}));
				}
				else
				{
					// Type 0 has made 18 particles by now, and the row lists the first six.
					transforms.resize(6);
					EXPECT_EQ(transforms, c.transforms);
				}
				// Counts releases and not particles: type 0 also reports 6 after six steps,
				// although each release made three.
				EXPECT_EQ(fx.effect->GetEmittedCount(), c.transforms.empty() ? 30 : 6);
			}
		}

		TEST(ParticleEmissionTest, SortModesDecideWhereParticlesGoAndHowTheyLeave)
		{
			struct Case
			{
				const char* what;
				std::string parameters;
				// The velocity's x serves as a label for the order of spawning. No time passes in
				// this test, so all particles have age 0. Sort mode 2 thus puts each newcomer in
				// front. Sort mode 1 inserts at the index of the last one: 0, then 1 0, then 1 2
				// 0, then 1 2 3 0.
				std::vector<float> order;	// velocity x of the particles, after four spawns
				// The unordered lists fill the gap with the last particle, so 0 1 2 3 becomes 0 3
				// 2. The sorted ones close up instead, because a swap would break their order.
				// Additive blending takes the unordered way even when a sort mode is set.
				std::vector<float> afterRemoval;  // after removing index 1
			};
			const std::vector<Case> cases = {
				{"additive appends and swaps", Param("BlendMode", "3") + Param("SortMode", "1"), {0, 1, 2, 3}, {0, 3, 2}},
				{"unsorted appends and swaps", Param("SortMode", "0"), {0, 1, 2, 3}, {0, 3, 2}},
				{"sort mode 2: before the first younger than the newcomer's life", Param("SortMode", "2"), {3, 2, 1, 0},
					{3, 1, 0}},
				{"sort mode 1: at the last younger one", Param("SortMode", "1"), {1, 2, 3, 0}, {1, 3, 0}},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				test::SeededRandom random;
				EffectUnderTest fx(c.parameters);
				for (int i = 0; i < 4; ++i)
					fx.effect->SpawnParticle(0.0f, {0.0f, 0.0f}, {float(i), 0.0f}, -1);
				const auto order = [&] {
					std::vector<float> xs;
					for (const ParticleEffect::Velocity& v : fx.effect->GetVelocities())
						xs.push_back(v.x);
					return xs;
				};
				EXPECT_EQ(order(), c.order);
				fx.effect->RemoveParticle(1);
				EXPECT_EQ(order(), c.afterRemoval);
				// The spawn list must shrink with the velocities, since the same index in both
				// means the same particle.
				EXPECT_EQ(fx.effect->GetSpawns().size(), 3u);
			}
		}
	}
}
