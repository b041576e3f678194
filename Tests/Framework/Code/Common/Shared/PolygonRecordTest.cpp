#include "Common/Shared/Polygon.h"

#include <gtest/gtest.h>

namespace vek
{
	TEST(PolygonRecord, RefreshDerivesNormalsOpenLengthAndBounds)
	{
		Polygon polygon;
		// A right angle, then a repeated point (a segment of length 0).
		polygon.points = {{0.0f, 0.0f}, {3.0f, 0.0f}, {3.0f, 4.0f}, {3.0f, 4.0f}};
		polygon.Refresh();

		ASSERT_EQ(polygon.normals.size(), 3u);
		EXPECT_EQ(polygon.normals[0], (fpVector2{0.0f, 1.0f}));
		EXPECT_EQ(polygon.normals[1], (fpVector2{-1.0f, 0.0f}));
		EXPECT_EQ(polygon.normals[2], (fpVector2{}));
		// The last point is not joined back to the first (that would add 5).
		EXPECT_FLOAT_EQ(polygon.length, 7.0f);
		EXPECT_EQ(polygon.bounds, (fpRect{0.0f, 0.0f, 3.0f, 4.0f}));
		EXPECT_EQ(polygon.scale, (fpVector2{1.0f, 1.0f}));

		polygon.points = {{5.0f, 6.0f}};
		polygon.Refresh();
		EXPECT_TRUE(polygon.normals.empty());
		EXPECT_EQ(polygon.length, 0.0f);
		EXPECT_EQ(polygon.bounds, (fpRect{5.0f, 6.0f, 0.0f, 0.0f}));

		polygon.points.clear();
		polygon.Refresh();
		EXPECT_EQ(polygon.bounds, fpRect{});
	}
}
