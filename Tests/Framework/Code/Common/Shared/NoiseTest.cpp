/*
 * Checks the noise functions in one, two and three dimensions by their properties, not by stored
 * values: zero at known points, zero for unusable input, and bounded, smooth and varied results
 * elsewhere.
 */
#include "Common/Shared/SimplexNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vek
{
	TEST(SimplexNoise, IsZeroOnTheLatticeAndAtTheOrigin)
	{
		for (const float x : {-300.0f, -3.0f, -1.0f, 0.0f, 1.0f, 2.0f, 255.0f, 256.0f, 70000.0f})
			EXPECT_EQ(SimplexNoise1D(x), 0.0f) << x;
		EXPECT_EQ(SimplexNoise2D(0.0f, 0.0f), 0.0f);
		EXPECT_EQ(SimplexNoise3D(0.0f, 0.0f, 0.0f), 0.0f);
	}

	TEST(SimplexNoise, InputsWithoutAUsableCellGiveZero)
	{
		const float inf = std::numeric_limits<float>::infinity();
		const float nan = std::numeric_limits<float>::quiet_NaN();
		// 3e9 and -1e30 are finite, but too large for a 32-bit cell number.
		for (const float bad : {inf, -inf, nan, 3e9f, -1e30f})
		{
			EXPECT_EQ(SimplexNoise1D(bad), 0.0f) << bad;
			EXPECT_EQ(SimplexNoise2D(0.3f, bad), 0.0f) << bad;
			EXPECT_EQ(SimplexNoise3D(bad, 0.3f, 0.7f), 0.0f) << bad;
		}
	}

	TEST(SimplexNoise, VariesSmoothlyWithinUnitRange)
	{
		// Sampled across cells and both signs: bounded, continuous, not flat.
		float largest[3] = {};
		const float step = 0.001f;
		for (int i = -500; i < 500; ++i)
		{
			const float x = i * 0.0731f;
			const float y = i * -0.0457f + 3.3f;
			const float z = i * 0.0219f - 1.1f;
			const float values[3] = {SimplexNoise1D(x), SimplexNoise2D(x, y), SimplexNoise3D(x, y, z)};
			const float nudged[3] = {SimplexNoise1D(x + step), SimplexNoise2D(x + step, y),
				SimplexNoise3D(x + step, y, z)};
			for (int d = 0; d < 3; ++d)
			{
				ASSERT_LE(std::fabs(values[d]), 1.0f) << d << " at " << x;
				// A step of 0.001 may change the value by less than 0.05, so a jump at a cell
				// border would show.
				ASSERT_LT(std::fabs(values[d] - nudged[d]), 0.05f) << d << " at " << x;
				largest[d] = std::max(largest[d], std::fabs(values[d]));
			}
		}
		// A function that returned 0 everywhere would pass the checks above, but not this one.
		for (int d = 0; d < 3; ++d)
			EXPECT_GT(largest[d], 0.3f) << d;
	}
}
