/*
 * Checks how a particle parameter turns its value, spread and curves into a number, and how a
 * count is rolled. Where draws matter, a second generator with the same seed predicts them, and
 * comparing the generators' state afterwards shows that the code drew as often as expected. A draw
 * too many would shift each later value taken from the same generator.
 */
#include "Common/Graphics/ParticleParameter.h"

#include "Common/Shared/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace vek
{
	namespace
	{
		// Runs straight from y0 at 0 to y1 at 1, so Line(0, 2) gives 1 at 0.5.
		CurvePtr Line(float y0, float y1)
		{
			auto curve = std::make_shared<Curve>();
			curve->keys = {{0, 0.0f, y0}, {0, 1.0f, y1}};
			return curve;
		}

		TEST(ParticleParameterTest, ASpreadDrawsOneUnitValueAndNoSpreadNone)
		{
			Random random(11);
			Random expected(11);
			const ParticleParameter spread{2.0f, 0.5f, {}, {}};
			const float u = expected.NextUnit();
			// The result lies between 1.5 and 2.5, depending on u.
			EXPECT_FLOAT_EQ(spread.Evaluate(0.0f, 0.0f, random), 2.0f - 0.5f + 1.0f * u);
			EXPECT_EQ(random.GetW(), expected.GetW());

			const ParticleParameter plain{2.0f, 0.0f, {}, {}};
			EXPECT_EQ(plain.Evaluate(0.0f, 0.0f, random), 2.0f);
			EXPECT_EQ(random.GetW(), expected.GetW());
			EXPECT_EQ(random.GetZ(), expected.GetZ());
		}

		TEST(ParticleParameterTest, EmitterAndParticleCurvesMultiply)
		{
			Random random;
			const ParticleParameter both{3.0f, 0.0f, Line(0.0f, 2.0f), Line(1.0f, 0.0f)};
			// The first argument goes to the emitter curve and the second to the particle curve: 3
			// * 1 * 0.75 = 2.25.
			EXPECT_FLOAT_EQ(both.Evaluate(0.5f, 0.25f, random), 3.0f * 1.0f * 0.75f);
			const ParticleParameter emitterOnly{3.0f, 0.0f, Line(0.0f, 2.0f), {}};
			// A curve that is not there counts as a factor of 1, so 3 * 0.5 = 1.5 whatever the
			// particle's time is.
			EXPECT_FLOAT_EQ(emitterOnly.Evaluate(0.25f, 0.9f, random), 1.5f);
		}

		TEST(ParticleParameterTest, TheCountRollSpansValueMinusToPlusSpread)
		{
			struct Case
			{
				int32_t value;
				int32_t spread;
			};
			for (const Case c : {Case{5, 0}, Case{10, 3}, Case{0, 1}, Case{7, -2}, Case{2147483647, 2147483647}})
			{
				SCOPED_TRACE(std::to_string(c.value) + " +- " + std::to_string(c.spread));
				Random random(5);
				Random expected(5);
				const int32_t rolled = ParticleCountParameter{c.value, c.spread}.Roll(random);
				if (c.spread == 0)
				{
					EXPECT_EQ(rolled, c.value);
					EXPECT_EQ(random.GetW(), expected.GetW());
					continue;
				}
				const int64_t w = expected.Next();
				// For 10 and 3 this is 7 plus 0 to 5, so 13 is not reached. The sum needs 64 bits:
				// the last case can pass the 32-bit maximum, where the roll stops.
				const int64_t exact = int64_t(c.value) - c.spread +
					static_cast<int64_t>(std::floor(double(w) * 2.0 * double(c.spread) / 4294967296.0));
				EXPECT_EQ(rolled, std::min<int64_t>(exact, 2147483647));
				EXPECT_EQ(random.GetW(), expected.GetW());
			}
		}

		// The largest count a roll gives, which a cycle's storage is made
		// for: passed by no roll, and reached by some over a positive spread
		// (a negative one reaches it only for a raw output of 0).
		TEST(ParticleParameterTest, TheCountsMostIsTheLargestRoll)
		{
			struct Case
			{
				int32_t value;
				int32_t spread;
				int32_t most;
			};
			for (const Case c : {Case{5, 0, 5}, Case{3, 1, 3}, Case{10, 3, 12}, Case{7, -2, 9},
					 Case{2147483647, 2147483647, 2147483647}})
			{
				SCOPED_TRACE(std::to_string(c.value) + " +- " + std::to_string(c.spread));
				const ParticleCountParameter count{c.value, c.spread};
				EXPECT_EQ(count.Most(), c.most);
				Random random(11);
				int32_t largest = std::numeric_limits<int32_t>::min();
				for (int roll = 0; roll < 2000; ++roll)
					largest = std::max(largest, count.Roll(random));
				EXPECT_LE(largest, c.most);
				// For 10 and 3 there are only six results, so 2000 rolls surely meet 12. For 7 and
				// -2 the 9 needs a raw 0, so only the upper bound is checked.
				if (c.spread >= 0)
				{
					EXPECT_EQ(largest, c.most);
				}
			}
		}
	}
}
