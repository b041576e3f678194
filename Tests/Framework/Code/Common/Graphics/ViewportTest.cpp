/*
 * Checks the arithmetic that places a 1920 by 1080 canvas in a window, and how a draw context
 * finds its viewport. UpdateLayout works out two layouts from one set of inputs, fill and margin,
 * each with a scale, an offset and the visible rectangle in canvas units. The layout tests use
 * viewports of their own, while the last two tests work on the one list behind GetViewports and
 * clear it at the end, so that nothing is left for other tests.
 */
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/Viewport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

namespace vek
{
	namespace
	{
		// Window and pixel rectangle get the same size, and the outputs keep their defaults until
		// UpdateLayout runs.
		Viewport MakeViewport(std::int32_t width, std::int32_t height, std::int32_t mode, float factor)
		{
			Viewport viewport;
			viewport.windowWidth = width;
			viewport.windowHeight = height;
			viewport.pixelWidth = width;
			viewport.pixelHeight = height;
			viewport.virtualSize = {1920.0f, 1080.0f};
			viewport.scalingMode = mode;
			viewport.marginFactor = factor;
			return viewport;
		}

		constexpr float Tolerance = 1e-3f;

		void ExpectNear(const fpVector2& actual, const fpVector2& expected, const char* what)
		{
			EXPECT_NEAR(actual.x, expected.x, Tolerance) << what;
			EXPECT_NEAR(actual.y, expected.y, Tolerance) << what;
		}

		void ExpectNear(const fpRect& actual, const fpRect& expected, const char* what)
		{
			EXPECT_NEAR(actual.x, expected.x, Tolerance) << what;
			EXPECT_NEAR(actual.y, expected.y, Tolerance) << what;
			EXPECT_NEAR(actual.width, expected.width, Tolerance) << what;
			EXPECT_NEAR(actual.height, expected.height, Tolerance) << what;
		}
	}

	TEST(Viewport, LayoutsFollowScalingModeAndMarginFactor)
	{
		struct Case
		{
			const char* name;
			std::int32_t width, height, mode;
			// In mode 4 the factor is the scale itself. In mode 0 it multiplies the fit in both
			// layouts: 1280 / 1920 * 0.5 = 1 / 3.
			float factor;
			// Among these cases only the ultrawide crop changes it: 2560 / 1920 = 1.333, and 1080
			// / 1.333 leaves 810 canvas units of height in view.
			fpVector2 fillSize;
			bool letterbox;
			float fillScale;
			fpVector2 fillOffset;
			// In the first case this is the smaller fit, min(2560 / 1920, 1080 / 1080) = 1, times
			// 0.9. The offset centres the scaled canvas: (2560 - 1920 * 0.9) / 2 = 416 and (1080 -
			// 1080 * 0.9) / 2 = 54.
			float marginScale;
			fpVector2 marginOffset;
		} cases[] = {
			// Wider than 16:9: the canvas keeps its width and is cut at top and
			// bottom; the margin layout alone takes the factor.
			{"ultrawide crop", 2560, 1080, 1, 0.9f, {1920, 810}, false, 1080.0f / 810.0f, {0, 0}, 0.9f, {416, 54}},
			{"ultrawide letterbox", 2560, 1080, 5, 0.9f, {1920, 1080}, true, 1.0f, {320, 0}, 0.9f, {416, 54}},
			// Not wider than 16:9: mode 1 changes nothing about the fill size.
			{"16:9 crop mode", 1920, 1080, 1, 0.5f, {1920, 1080}, false, 1.0f, {0, 0}, 0.5f, {480, 270}},
			{"fit height takes the factor", 1280, 720, 0, 0.5f, {1920, 1080}, false, 1.0f / 3.0f, {320, 180},
				1.0f / 3.0f, {320, 180}},
			{"average", 1920, 1200, 2, 1.0f, {1920, 1080}, false, (1200.0f / 1080.0f + 1.0f) / 2.0f,
				{(1920 - 1920 * 1.0555556f) / 2, (1200 - 1080 * 1.0555556f) / 2}, 1.0555556f,
				{(1920 - 1920 * 1.0555556f) / 2, (1200 - 1080 * 1.0555556f) / 2}},
			{"whole number below 0.75 is 1/2", 1280, 720, 3, 1.0f, {1920, 1080}, false, 0.5f, {160, 90}, 0.5f,
				{160, 90}},
			{"whole number at 4K", 3840, 2160, 3, 1.0f, {1920, 1080}, false, 2.0f, {0, 0}, 2.0f, {0, 0}},
			{"unscaled", 1280, 720, 4, 0.5f, {1920, 1080}, false, 0.5f, {160, 90}, 0.5f, {160, 90}},
		};
		for (const Case& c : cases)
		{
			Viewport viewport = MakeViewport(c.width, c.height, c.mode, c.factor);
			viewport.UpdateLayout();
			ExpectNear(viewport.fillSize, c.fillSize, c.name);
			EXPECT_EQ(viewport.letterbox, c.letterbox) << c.name;
			EXPECT_NEAR(viewport.fillScale, c.fillScale, Tolerance) << c.name;
			ExpectNear(viewport.fillOffset, c.fillOffset, c.name);
			EXPECT_NEAR(viewport.marginScale, c.marginScale, Tolerance) << c.name;
			ExpectNear(viewport.marginOffset, c.marginOffset, c.name);
			// The visible rectangle is the view seen through the offset and scale.
			ExpectNear(viewport.fillRect,
				{-c.fillOffset.x / c.fillScale, -c.fillOffset.y / c.fillScale, c.width / c.fillScale,
					c.height / c.fillScale},
				c.name);
			// For the ultrawide cases the left edge is -416 / 0.9 = -462 and the width 2560 / 0.9
			// = 2844, so the whole canvas lies inside with room on both sides.
			ExpectNear(viewport.marginRect,
				{-c.marginOffset.x / c.marginScale, -c.marginOffset.y / c.marginScale, c.width / c.marginScale,
					c.height / c.marginScale},
				c.name);
		}
	}

	TEST(Viewport, WholeNumberModeRoundsHalvesUpAndPicksNearestReciprocalBelowThreeQuarters)
	{
		struct Case
		{
			std::int32_t width, height;  // over the 1920 × 1080 canvas: the average fit is width / 1920
			// In the last case the fits 2 / 1920 and 1 / 1080 average to 0.000984. Its reciprocal
			// is about 1016.5, and 1 / 1016 is the nearest.
			float expected;
		} cases[] = {
			{2880, 1620, 2.0f},   // 1.5 rounds away from zero
			{2784, 1566, 1.0f},   // 1.45
			{1440, 810, 1.0f},    // 0.75 is not below the threshold
			{1420, 799, 0.5f},    // 0.74: 1/2 is nearer than 1/3 and than 1
			{768, 432, 1.0f / 3.0f},  // 0.4: nearer 1/3 than 1/2
			{576, 324, 1.0f / 3.0f},  // 0.3: nearer 1/3 than 1/4
			{2, 1, 1.0f / 1016.0f},   // about 0.000984: far down the reciprocals
		};
		for (const Case& c : cases)
		{
			Viewport viewport = MakeViewport(c.width, c.height, 3, 1.0f);
			viewport.UpdateLayout();
			// The shared tolerance of 1e-3 would be too coarse here: 1 / 1016 and 1 / 1015 differ
			// by about 1e-6.
			EXPECT_FLOAT_EQ(viewport.marginScale, c.expected) << c.width << "x" << c.height;
		}
	}

	TEST(Viewport, LayoutBeforeWindowSizeOrWithoutCanvasChangesNothing)
	{
		Viewport before = MakeViewport(1280, 720, 1, 1.0f);
		// Marker values that a layout of this window would overwrite: mode 1 gives a fill scale of
		// 2 / 3 and no letterbox.
		before.fillScale = 7.0f;
		before.marginScale = 7.0f;
		before.fillSize = {3.0f, 4.0f};
		before.letterbox = true;

		struct Case
		{
			const char* name;
			void (*change)(Viewport&);
		} cases[] = {
			{"no window size", [](Viewport& v) { v.windowWidth = v.windowHeight = 0; }},
			{"no pixel rectangle", [](Viewport& v) { v.pixelWidth = v.pixelHeight = 0; }},
			{"no virtual size", [](Viewport& v) { v.virtualSize = {}; }},
		};
		for (const Case& c : cases)
		{
			Viewport viewport = before;
			c.change(viewport);
			const Viewport changed = viewport;
			viewport.UpdateLayout();
			EXPECT_EQ(viewport.fillScale, 7.0f) << c.name;
			EXPECT_EQ(viewport.marginScale, 7.0f) << c.name;
			EXPECT_EQ(viewport.fillSize, changed.fillSize) << c.name;
			EXPECT_TRUE(viewport.letterbox) << c.name;
		}

		// A layout of a size that is not positive is refused and leaves the outputs.
		Viewport viewport = MakeViewport(1280, 720, 0, 1.0f);
		float scale = 5.0f;
		fpVector2 offset{1.0f, 2.0f};
		fpRect visible{1.0f, 2.0f, 3.0f, 4.0f};
		EXPECT_FALSE(viewport.ComputeLayout({1920.0f, -1.0f}, 1.0f, scale, offset, visible));
		// The size is now valid and the pixel height is not, so each refusal has a cause of its
		// own.
		viewport.pixelHeight = -720;
		EXPECT_FALSE(viewport.ComputeLayout({1920.0f, 1080.0f}, 1.0f, scale, offset, visible));
		EXPECT_EQ(scale, 5.0f);
		EXPECT_EQ(offset, (fpVector2{1.0f, 2.0f}));
		EXPECT_EQ(visible, (fpRect{1.0f, 2.0f, 3.0f, 4.0f}));
	}

	TEST(Viewport, ResetLeavesExactlyTheFirstViewport)
	{
		std::vector<Viewport>& viewports = GetViewports();
		viewports.clear();
		ResetViewports();
		ASSERT_EQ(viewports.size(), 1u);
		EXPECT_EQ(viewports[0].windowWidth, 0);
		EXPECT_EQ(viewports[0].pixelWidth, 0);

		viewports[0] = MakeViewport(1280, 720, 0, 1.0f);
		viewports.push_back(MakeViewport(640, 360, 0, 1.0f));
		viewports.push_back(MakeViewport(320, 180, 0, 1.0f));
		ResetViewports();
		ASSERT_EQ(viewports.size(), 1u);
		// The first viewport keeps its contents, and only the ones after it go.
		EXPECT_EQ(viewports[0].pixelWidth, 1280);
		viewports.clear();
	}

	TEST(DrawContext, ViewportIsTheOverrideElseTheListEntryOfItsIndex)
	{
		std::vector<Viewport>& viewports = GetViewports();
		viewports = {MakeViewport(1280, 720, 0, 1.0f), MakeViewport(640, 360, 0, 1.0f)};

		DrawContext context;
		context.viewIndex = 1;
		EXPECT_EQ(context.GetViewport().pixelWidth, 640);
		context.viewport = MakeViewport(100, 50, 0, 1.0f);
		EXPECT_EQ(context.GetViewport().pixelWidth, 100);
		// The override has to go first, as it would be returned in place of a list entry. Index 2
		// is then one past the two entries and throws, with no fallback to another viewport.
		context.viewport.reset();
		context.viewIndex = 2;
		EXPECT_THROW(context.GetViewport(), std::out_of_range);
		viewports.clear();
	}
}
