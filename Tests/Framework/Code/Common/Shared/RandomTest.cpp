/*
 * Pins a random generator to exact numbers for chosen states, then checks the ranges of its draws,
 * its time-based seed and the global instance. The state is two 32-bit words, z and w, and each
 * draw is computed from both after they are stepped. Expected values thus follow from the starting
 * state alone, and a change to the step or to the scaling shows up here.
 */
#include "Common/Shared/Random.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>

namespace vek
{
	TEST(Random, FirstDrawsFromTheUnitStateFollowTheStep)
	{
		Random random(1u, 1u);
		// The new z fills the upper half and w is added: 36969 * 65536 + 18000 = 2422818384.
		EXPECT_EQ(random.Next(), 2422818384u);
		EXPECT_EQ(random.GetZ(), 36969u);
		EXPECT_EQ(random.GetW(), 18000u);

		struct Case
		{
			const char* what;
			std::function<int64_t(Random&)> draw;
			// The draw u is 0.564 of 2^32. Times 10 that is 5.64, rounded down to 5; times -10 it
			// is -5.64, rounded down to -6.
			int64_t expected;
		} cases[] = {
			{"NextBool", [](Random& r) { return int64_t(r.NextBool()); }, 1},
			{"NextInt(10)", [](Random& r) { return int64_t(r.NextInt(10)); }, 5},
			{"NextInt(-10)", [](Random& r) { return int64_t(r.NextInt(-10)); }, -6},
			{"NextInt(1)", [](Random& r) { return int64_t(r.NextInt(1)); }, 0},
			{"NextInt(0)", [](Random& r) { return int64_t(r.NextInt(0)); }, 0},
		};
		for (const Case& c : cases)
		{
			// A new generator for each case, so that all of them scale the same u.
			Random fresh(1u, 1u);
			EXPECT_EQ(c.draw(fresh), c.expected) << c.what;
			// Every draw steps the state exactly once.
			EXPECT_EQ(fresh.GetZ(), 36969u) << c.what;
			// Holds for NextInt(0) and NextInt(1) too, though their result is fixed: such a call
			// still moves the sequence on.
			EXPECT_EQ(fresh.GetW(), 18000u) << c.what;
		}
	}

	TEST(Random, SeedSetsWAndTheMultipliedZ)
	{
		Random random(5u);
		EXPECT_EQ(random.GetW(), 5u);
		EXPECT_EQ(random.GetZ(), 5u * 16052147u);
		random.Seed(0xFFFFFFFFu);
		EXPECT_EQ(random.GetZ(), 0xFFFFFFFFu * 16052147u); // wraps
	}

	TEST(Random, NextIntStaysInItsRangeForBothSigns)
	{
		Random random(12345u);
		int seenLow = 0;
		int seenHigh = 0;
		for (int i = 0; i < 20000; ++i)
		{
			const int32_t up = random.NextInt(7);
			ASSERT_GE(up, 0);
			ASSERT_LE(up, 6);
			const int32_t down = random.NextInt(-7);
			// Rounding down makes the negative range one wider: -7 itself is reached, and 0 comes
			// up only when u is 0.
			ASSERT_GE(down, -7);
			ASSERT_LE(down, 0);
			seenLow += up == 0;
			seenHigh += up == 6;
		}
		EXPECT_GT(seenLow, 0);
		EXPECT_GT(seenHigh, 0);

		// The extreme n cannot overflow the product.
		Random top(0xFFFF0000u, 0xFFFF0000u); // next u is 0xFFFFFFFF
		// The product is -2^63 + 2^31, which fits 64 bits; divided by 2^32 it is half above
		// INT32_MIN and rounds down to it.
		EXPECT_EQ(top.NextInt(INT32_MIN), INT32_MIN);
	}

	TEST(Random, NextUnitReachesBothEndsOfTheClosedRange)
	{
		// These states make the next u 0xFFFFFFFF and 0.
		Random top(0xFFFF0000u, 0xFFFF0000u);
		// The range includes 1, so a caller that scales the result to an index must allow for it.
		EXPECT_EQ(top.NextUnit(), 1.0f);
		Random bottom(0u, 0u);
		EXPECT_EQ(bottom.NextUnit(), 0.0f);

		Random random(99u);
		for (int i = 0; i < 1000; ++i)
		{
			const float r = random.NextRange(-2.0f, 3.0f);
			ASSERT_GE(r, -2.0f);
			ASSERT_LE(r, 3.0f);
			const fpVector2 d = random.NextDirection();
			ASSERT_NEAR(d.Length(), 1.0f, 1e-5f);
		}
	}

	TEST(Random, StartUpSeedIsHundredthsOfASecondModuloTheLargestPrimeBelow2To31)
	{
		using namespace std::chrono;
		const system_clock::time_point epoch{};
		// 12345 ms are 1234.5 hundredths, and the half is cut off.
		EXPECT_EQ(MakeRandomSeed(epoch + milliseconds(12345)), 1234);
		// 21474837 s is 2147483700 hundredths, 53 past the modulus.
		EXPECT_EQ(MakeRandomSeed(epoch + seconds(21474837)), 53);
		const int32_t now = MakeRandomSeedFromSystemTime();
		EXPECT_GE(now, 0);
		EXPECT_LT(now, 2147483647);
	}

	TEST(Random, GlobalGeneratorIsWhateverStartUpSet)
	{
		Random* before = GetGlobalRandom();
		Random mine(3u);
		SetGlobalRandom(&mine);
		EXPECT_EQ(GetGlobalRandom(), &mine);
		// Puts the old pointer back, since mine dies with this test and the global one would
		// dangle.
		SetGlobalRandom(before);
	}
}
