/*
 * Pins the plain geometry a cutscene is drawn with: camera scale, black bars, background
 * rectangles, the view matrix, shake and the subtitle box. A view is a rectangle, a reference size
 * and a flag that permits bars. ChooseCamera decides first whether the aspect is forced, and its
 * answer goes into Bars, so the two must be given the same view. The expected numbers come from a
 * 1920 by 1080 reference, which makes them easy to redo by hand.
 */
#include "Game/CutscenePlayer/CutsceneLayout.h"

#include "Common/Shared/MatrixTools.h"

#include <gtest/gtest.h>

#include <cmath>

#include <vector>

namespace vek
{
	namespace
	{
		using namespace CutsceneLayout;

		void ExpectRect(const fpRect& actual, const fpRect& expected, const char* what)
		{
			// The four checks don't stop at the first miss, so one run shows each component that
			// is off, and the label tells which case of a loop it came from.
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
			// Forced, the full reference width of 1920 is squeezed into 1440 pixels, a factor of
			// 0.75. The picture is then 1080 * 0.75 = 810 high, and the 270 left over split into
			// two bars of 135.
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
			// The height fits here, so the scale is the width seen in reference units, 1080 * 2560
			// / 1080 = 2560. The picture keeps 1920 of it, leaving 320 on each side.
			EXPECT_NEAR(camera.scale, 2560.0f, 1e-2f);
			const std::vector<fpRect> bars = Bars(wide, camera.forced);
			ASSERT_EQ(bars.size(), 2u);
			ExpectRect(bars[0], {0.0f, 0.0f, 320.0f, 1080.0f}, "left");
			ExpectRect(bars[1], {2240.0f, 0.0f, 320.0f, 1080.0f}, "right");

			// The same 4:3 size as above but with the flag off: asking for the forced aspect
			// changes nothing, and the scale stays at the free 1440.
			const View plain{{0.0f, 0.0f, 1440.0f, 1080.0f}, Reference, false};
			EXPECT_FALSE(ChooseCamera(plain, true).forced);
			EXPECT_FLOAT_EQ(ChooseCamera(plain, true).scale, 1440.0f);
			EXPECT_TRUE(Bars(plain, false).empty());
		}

		TEST(CutsceneLayout, BackgroundRectanglesOfTheFourScaleModes)
		{
			// The view's origin is not zero so that a destination which lost it would fail. The
			// offset shows up in the source rectangles only.
			const fpRect view{10.0f, 20.0f, 1920.0f, 1080.0f};
			const fpRect region{0.0f, 0.0f, 512.0f, 256.0f};
			const fpVector2 offset{3.0f, 4.0f};
			struct Case
			{
				// Repeat height keeps the 256 rows and takes as many columns as the view's aspect
				// asks for, 256 * 16 / 9 = 455.11. Repeat takes one texel for each unit of the
				// view, hence 1920 by 1080.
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
			// Fit needs the region's aspect, which a height of zero can't give, so it reports
			// false. Stretch takes no aspect and accepts the same region.
			EXPECT_FALSE(BackgroundRects(BackgroundScaleMode::Fit, {0.0f, 0.0f, 512.0f, 0.0f},
				{0.0f, 0.0f, 1920.0f, 1080.0f}, {0.0f, 0.0f}, source, destination));
			EXPECT_TRUE(BackgroundRects(BackgroundScaleMode::Stretch, {0.0f, 0.0f, 512.0f, 0.0f},
				{0.0f, 0.0f, 1920.0f, 1080.0f}, {0.0f, 0.0f}, source, destination));
		}

		TEST(CutsceneLayout, TheCameraPutsTheSpritePlaneOneUnitAheadWithItsWidthTheScale)
		{
			struct Case
			{
				const char* what;
				fpVector3 sprite;
				fpVector2 shake;
				fpVector3 eye;
			} cases[] = {
				{"centre", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}},
				// Half the scale to the right is the edge of the field of view.
				{"right edge", {960.0f, 0.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.0f, -1.0f}},
				// Down in the sprite is down on screen: y flips.
				{"below", {0.0f, 480.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, -0.25f, -1.0f}},
				{"a layer 2.5 back", {960.0f, 0.0f, 2.5f}, {0.0f, 0.0f}, {0.5f, 0.0f, -3.5f}},
				{"shaken", {0.0f, 0.0f, 0.0f}, {0.01f, 0.02f}, {0.01f, -0.02f, -1.0f}},
			};
			for (const Case& c : cases)
			{
				// Both axes are divided by the width scale: 960 / 1920 = 0.5 and 480 / 1920 =
				// 0.25. Depth is not scaled, so a layer 2.5 back lands at -1 - 2.5 = -3.5, and
				// shake is added in these eye units with its y flipped too.
				const fpVector3 eye = MatrixTools::TransformPoint(CameraView(1920.0f, c.shake), c.sprite);
				EXPECT_NEAR(eye.x, c.eye.x, 1e-6f) << c.what;
				EXPECT_NEAR(eye.y, c.eye.y, 1e-6f) << c.what;
				EXPECT_NEAR(eye.z, c.eye.z, 1e-6f) << c.what;
			}
			// At one unit the field of view spans one unit across.
			EXPECT_NEAR(2.0f * std::tan(CameraFieldOfView / 2.0f), 1.0f, 1e-6f);
		}

		TEST(CutsceneLayout, ShakeIsNoiseOverTheReferenceSizeAndStillWithoutAmplitude)
		{
			const fpVector2 still = ShakeOffset(12.3f, 0.0f, Reference);
			EXPECT_EQ(still.x, 0.0f);
			EXPECT_EQ(still.y, 0.0f);
			const fpVector2 shaken = ShakeOffset(12.3f, 40.0f, Reference);
			EXPECT_LE(std::fabs(shaken.x), 40.0f / Reference.x);
			EXPECT_LE(std::fabs(shaken.y), 40.0f / Reference.y);
			// Zero would pass the two limits above, so at least one axis has to move.
			EXPECT_TRUE(shaken.x != 0.0f || shaken.y != 0.0f);
			// The amplitude is taken relative to the reference size; a size of zero must give no
			// shake instead of a division by zero.
			const fpVector2 none = ShakeOffset(12.3f, 40.0f, {0.0f, 0.0f});
			EXPECT_EQ(none.x, 0.0f);
			EXPECT_EQ(none.y, 0.0f);
		}

		TEST(CutsceneLayout, SubtitlesSitInTheSafeAreaAtMostFiveLinesHigh)
		{
			struct Case
			{
				const char* what;
				float safeArea;
				float line;
				fpRect box;
			} cases[] = {
				{"whole view", 0.0f, 30.0f, {0.0f, 910.0f, 1920.0f, 150.0f}},
				{"a tenth in", 0.1f, 30.0f, {96.0f, 856.0f, 1728.0f, 150.0f}},
				// Five lines would not fit: the safe height holds.
				{"huge font", 0.0f, 400.0f, {0.0f, -20.0f, 1920.0f, 1080.0f}},
			};
			// The inset is shared by both sides: 0.1 of 1920 leaves 96 left and right, and 54
			// above and below. The box ends 20 above the safe bottom, so its top is 1080 - 54 - 20
			// - 150 = 856.
			for (const Case& c : cases)
				ExpectRect(SubtitleBox({0.0f, 0.0f, 1920.0f, 1080.0f}, c.safeArea, c.line), c.box, c.what);
		}
	}
}
