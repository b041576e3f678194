#include "Game/CutscenePlayer/CutsceneLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace vek
{
	namespace
	{
		using namespace CutsceneLayout;

		void ExpectRect(const fpRect& actual, const fpRect& expected, const char* what)
		{
			EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
			EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
			EXPECT_NEAR(actual.width, expected.width, 1e-3f) << what;
			EXPECT_NEAR(actual.height, expected.height, 1e-3f) << what;
		}

		const fpVector2 Reference{1920.0f, 1080.0f};

		TEST(CutsceneLayout, AForcedNarrowViewGetsBarsAboveAndBelowAFullWidthFrame)
		{
			const View fourByThree{{0.0f, 0.0f, 1440.0f, 1080.0f}, Reference, true};
			const Camera forced = ChooseCamera(fourByThree, true);
			EXPECT_TRUE(forced.forced);
			EXPECT_FLOAT_EQ(forced.scale, 1920.0f);
			const std::vector<fpRect> bars = Bars(fourByThree, forced.forced);
			ASSERT_EQ(bars.size(), 2u);
			ExpectRect(bars[0], {0.0f, 0.0f, 1440.0f, 135.0f}, "above");
			ExpectRect(bars[1], {0.0f, 945.0f, 1440.0f, 135.0f}, "below");

			// Once no force-aspect sprite shows, the reference aspect fits the
			// height and the bars stand at the sides, here off the view.
			const Camera free = ChooseCamera(fourByThree, false);
			EXPECT_FALSE(free.forced);
			EXPECT_FLOAT_EQ(free.scale, 1440.0f);
			EXPECT_TRUE(Bars(fourByThree, false).empty());
		}

		TEST(CutsceneLayout, WideViewsAreNeverForcedAndOnlyLetterboxViewsGetBars)
		{
			const View wide{{0.0f, 0.0f, 2560.0f, 1080.0f}, Reference, true};
			const Camera camera = ChooseCamera(wide, true);
			EXPECT_FALSE(camera.forced);
			EXPECT_NEAR(camera.scale, 2560.0f, 1e-2f);
			const std::vector<fpRect> bars = Bars(wide, camera.forced);
			ASSERT_EQ(bars.size(), 2u);
			ExpectRect(bars[0], {0.0f, 0.0f, 320.0f, 1080.0f}, "left");
			ExpectRect(bars[1], {2240.0f, 0.0f, 320.0f, 1080.0f}, "right");

			const View plain{{0.0f, 0.0f, 1440.0f, 1080.0f}, Reference, false};
			EXPECT_FALSE(ChooseCamera(plain, true).forced);
			EXPECT_FLOAT_EQ(ChooseCamera(plain, true).scale, 1440.0f);
			EXPECT_TRUE(Bars(plain, false).empty());
		}

		TEST(CutsceneLayout, BackgroundRectanglesOfTheFourScaleModes)
		{
			const fpRect view{10.0f, 20.0f, 1920.0f, 1080.0f};
			const fpRect region{0.0f, 0.0f, 512.0f, 256.0f};
			const fpVector2 offset{3.0f, 4.0f};
			struct Case
			{
				BackgroundScaleMode mode;
				fpRect source;
				fpRect destination;
				const char* what;
			} cases[] = {
				{BackgroundScaleMode::Stretch, {3.0f, 4.0f, 512.0f, 256.0f}, view, "stretch"},
				// Aspect 2 is wider than 16:9: the width grows by 2 / (16/9).
				{BackgroundScaleMode::Fit, {3.0f, 4.0f, 512.0f, 256.0f}, {10.0f, 20.0f, 2160.0f, 1080.0f}, "fit"},
				{BackgroundScaleMode::RepeatHeight, {3.0f, 4.0f, 455.1111f, 256.0f}, view, "repeat height"},
				{BackgroundScaleMode::Repeat, {3.0f, 4.0f, 1920.0f, 1080.0f}, view, "repeat"},
			};
			for (const Case& c : cases)
			{
				fpRect source;
				fpRect destination;
				ASSERT_TRUE(BackgroundRects(c.mode, region, view, offset, source, destination)) << c.what;
				ExpectRect(source, c.source, c.what);
				ExpectRect(destination, c.destination, c.what);
			}
		}

		TEST(CutsceneLayout, FitOverARegionWithoutHeightDrawsNothing)
		{
			fpRect source;
			fpRect destination;
			EXPECT_FALSE(BackgroundRects(BackgroundScaleMode::Fit, {0.0f, 0.0f, 512.0f, 0.0f},
				{0.0f, 0.0f, 1920.0f, 1080.0f}, {0.0f, 0.0f}, source, destination));
			EXPECT_TRUE(BackgroundRects(BackgroundScaleMode::Stretch, {0.0f, 0.0f, 512.0f, 0.0f},
				{0.0f, 0.0f, 1920.0f, 1080.0f}, {0.0f, 0.0f}, source, destination));
		}
	}
}
