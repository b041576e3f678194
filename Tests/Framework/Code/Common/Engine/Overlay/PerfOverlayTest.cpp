/*
 * These tests check the performance overlay's figures, texts and layouts, and the rolling average
 * underneath them. Reports such as AddStat, AddUpdateRate and the draw counters pile up between
 * refreshes; an Update that is due while the overlay is shown turns them into text, and into
 * layouts once there is a font. Two times are involved: the injected clock gives the intervals
 * between updates, whereas the time step passed to Update runs the refresh countdown. So a test
 * reports first, then moves the clock and updates, and reads the texts last.
 */
#include "Common/Engine/Overlay/PerfOverlay.h"
#include "Common/Graphics/Font.h"
#include "Common/Graphics/Viewport.h"
#include "Common/System/SystemComponents.h"

#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// An overlay on a clock the test moves, shown unless a test says not.
		class PerfOverlayTest : public ::testing::Test
		{
		protected:
			PerfOverlayTest()
			{
				overlay_.SetShown(true);
			}

			// The viewports are global, and the layout test changes them.
			~PerfOverlayTest() override { ResetViewports(); }

			// Every update a whole refresh period long, so each shown update
			// refreshes.
			void Step(double now, float timeStep = 0.5f)
			{
				// The clock has to move before the update, which measures its interval from it.
				now_ = now;
				overlay_.Update(timeStep);
			}

			// A font of fixed metrics: printable ASCII, lines 20 apart.
			void UseFont()
			{
				// Needed only where layouts are checked; the other tests run without a font and
				// read the plain texts.
				FontFileData data;
				data.lineHeight = 20;
				data.defaultCode = '?';
				data.glyphs.push_back(FontGlyph{' ', 0, 0, 0, 0, 0, 0, 6});
				for (std::uint32_t code = '!'; code <= '~'; ++code)
					data.glyphs.push_back(FontGlyph{code, 0, 0, 8, 16, 1, 2, 10});
				ApplyFontFileData(data, "Fonts/perf_test.fnt", font_);
				components_.defaultFont = &font_;
				overlay_.Initialize(components_);
			}

			test::LogCapture log_;
			double now_ = 0.0;
			// The clock reads now_, which is declared earlier and therefore already initialised
			// when the overlay is built.
			PerfOverlay overlay_{[this] { return now_; }};
			SystemComponents components_;
			Font font_;
		};

		TEST(RollingAverageTest, WrapRecomputesTheSumFromTheSamples)
		{
			RollingAverage average;
			// With no samples the average is 0, not a division by zero.
			EXPECT_EQ(average.Average(), 0.0f);
			// A huge first sample: the running subtraction that later removes it
			// loses the small samples' digits.
			average.Add(1e7f);
			// Around 1e7 neighbouring floats lie 1 apart, so each added 0.1 is rounded away and
			// the running sum stays at 1e7.
			for (int i = 0; i < 99; ++i)
				average.Add(0.1f);
			ASSERT_TRUE(average.CheckConsistency());
			// The hundredth sample fills the last slot and brings the position back to 0, which is
			// when the sum is rebuilt.
			EXPECT_EQ(average.Position(), 0);
			EXPECT_EQ(average.Filled(), 100);
			// Summed as floats in slot order, so the result can be compared exactly.
			float exact = 0.0f;
			for (const float sample : average.Samples())
				exact += sample;
			EXPECT_EQ(average.Sum(), exact);

			// The slots now hold 99 samples of 0.25 and one of 0.1, 24.85 in all. The running sum
			// falls about 10 short, because it subtracts the 0.1s it never managed to add.
			for (int i = 0; i < 99; ++i)
				average.Add(0.25f);
			EXPECT_GT(std::fabs(average.Sum() - (99 * 0.25f + 0.1f)), 0.01f) << "the running sum was exact anyway";
			// This one wraps again, and the rebuilt sum is exactly 25.
			average.Add(0.25f);
			// 100 equal samples average to that sample.
			EXPECT_EQ(average.Average(), 0.25f);
			EXPECT_TRUE(average.CheckConsistency());

			average.Reset();
			EXPECT_EQ(average.Filled(), 0);
			EXPECT_EQ(average.Average(), 0.0f);
		}

		TEST_F(PerfOverlayTest, FirstUpdateAddsNoInterval)
		{
			// One clock reading makes no interval; the second gives 10.25 - 10 = 0.25.
			Step(10.0);
			EXPECT_EQ(overlay_.Intervals().average.Filled(), 0);
			Step(10.25);
			EXPECT_EQ(overlay_.Intervals().average.Filled(), 1);
			EXPECT_EQ(overlay_.Intervals().average.Average(), 0.25f);
		}

		TEST_F(PerfOverlayTest, UpdateRatesAreClampedAndNonFiniteOnesIgnored)
		{
			// Finite rates are held between 0.1 and 1000. Infinities are skipped and not clamped,
			// and NaN is skipped too, since a single one would spoil the sum.
			struct Case
			{
				float rate;
				bool added;
				float entered;
			} cases[] = {
				{0.0f, true, 0.1f},
				{5000.0f, true, 1000.0f},
				{60.0f, true, 60.0f},
				{std::numeric_limits<float>::infinity(), false, 0.0f},
				{-std::numeric_limits<float>::infinity(), false, 0.0f},
				{std::numeric_limits<float>::quiet_NaN(), false, 0.0f},
			};
			for (const Case& c : cases)
			{
				// A new overlay for each case, so average, minimum and maximum all come from the
				// one rate.
				PerfOverlay overlay;
				overlay.AddUpdateRate(c.rate);
				EXPECT_EQ(overlay.UpdateRates().average.Filled(), c.added ? 1 : 0) << c.rate;
				if (!c.added)
					continue;
				EXPECT_EQ(overlay.UpdateRates().average.Average(), c.entered) << c.rate;
				EXPECT_EQ(overlay.UpdateRates().minimum, c.entered);
				EXPECT_EQ(overlay.UpdateRates().maximum, c.entered);
			}
		}

		TEST_F(PerfOverlayTest, FrameRateLineShowsAveragesOrRanges)
		{
			// In the first case the intervals of 0.25 s read as 4.0 and the frame times of 0.02 s
			// as 50.0. In the second, intervals of 0.25 and 0.5 s give the range 2.0 to 4.0, and
			// frame times of 0.02 and 0.04 s give 25.0 to 50.0: the longest time makes the lowest
			// rate.
			struct Case
			{
				bool minmax;
				double times[3];
				float rates[2];
				float frameTimes[2];
				const char* text;
			} cases[] = {
				{false, {0.0, 0.25, 0.5}, {60.0f, 60.0f}, {0.02f, 0.02f}, "  fps: 4.0 (60.0), 50.0"},
				{true, {0.0, 0.25, 0.75}, {30.0f, 60.0f}, {0.02f, 0.04f}, "  fps: [2.0, 4.0] ([30.0, 60.0]), [25.0, 50.0]"},
			};
			for (const Case& c : cases)
			{
				double now = 0.0;
				PerfOverlay overlay([&now] { return now; });
				overlay.minmax = c.minmax;
				for (const float rate : c.rates)
					overlay.AddUpdateRate(rate);
				for (const float frameTime : c.frameTimes)
					overlay.FrameTimes().Add(frameTime);
				for (int i = 0; i < 3; ++i)
				{
					// Shown only for the last update, so nothing is reset before.
					overlay.SetShown(i == 2);
					now = c.times[i];
					overlay.Update(0.5f);
				}
				EXPECT_EQ(overlay.GetFrameRateText(), c.text);
			}
		}

		TEST_F(PerfOverlayTest, RefreshesEveryHalfSecondOnlyWhileShown)
		{
			overlay_.SetShown(false);
			overlay_.AddStat("Particles", 3.0f);
			Step(0.0, 1.0f);
			// The report made while hidden is kept, but no text is made from it.
			EXPECT_EQ(overlay_.FindStat("Particles")->text, "");
			EXPECT_EQ(overlay_.GetFrameRateText(), "");

			overlay_.SetShown(true);
			// The countdown ran below 0 while hidden: the first shown update refreshes.
			Step(0.125, 0.125f);
			EXPECT_EQ(overlay_.FindStat("Particles")->text, "Particles: 3");
			// Then every 0.5 s of update time: the fourth step of 0.125 s.
			for (int step = 1; step <= 4; ++step)
			{
				// A refresh does not empty the average: at the fourth step it holds 3 and four
				// times 103, so (3 + 412) / 5 = 83.
				overlay_.AddStat("Particles", 103.0f);
				Step(0.125 * (step + 1), 0.125f);
				EXPECT_EQ(overlay_.FindStat("Particles")->text, step < 4 ? "Particles: 3" : "Particles: 83") << step;
			}
		}

		TEST_F(PerfOverlayTest, StatisticsFollowTheirReports)
		{
			overlay_.AddStat("Characters", 5.0f);
			overlay_.AddStat("Once", 1.0f);
			Step(0.0);
			EXPECT_EQ(overlay_.FindStat("Characters")->text, "Characters: 5");
			ASSERT_NE(overlay_.FindStat("Once"), nullptr);
			// The refresh sets the report count back to 0. A statistic whose count is still 0 at
			// the next refresh is removed.
			EXPECT_EQ(overlay_.FindStat("Once")->updates, 0);

			// Not reported in the second period: gone at the second refresh.
			for (int i = 0; i < 100; ++i)
				overlay_.AddStat("Characters", 0.0f);
			Step(0.5);
			EXPECT_EQ(overlay_.FindStat("Once"), nullptr);
			// Its average fell from 5 to 0, and it shows.
			EXPECT_EQ(overlay_.FindStat("Characters")->text, "Characters: 0");

			overlay_.minmax = true;
			// Only the reports since the last refresh make up the range, so the earlier 5 and 0 do
			// not show. 12.5 appears as 12.
			overlay_.AddStat("Characters", 3.0f);
			overlay_.AddStat("Characters", 12.5f);
			Step(1.0);
			EXPECT_EQ(overlay_.FindStat("Characters")->text, "Characters: [3, 12]");
			// The range starts again after each refresh.
			overlay_.AddStat("Characters", 7.0f);
			Step(1.5);
			EXPECT_EQ(overlay_.FindStat("Characters")->text, "Characters: [7, 7]");
		}

		TEST_F(PerfOverlayTest, DrawCallColoursChangeAbove750And1000)
		{
			const std::string grey = "0.6,0.6,0.6,1", yellow = "0.6,0.6,0,1", red = "0.75,0,0,1";
			// Each number picks its own colour: grey up to 750, yellow above that and red above
			// 1000, with triangles counted against a thousand times those limits. The limit itself
			// still has the lower colour. With 0 frames the totals are shown undivided; otherwise
			// they are divided and the fraction is cut, so 2400005 / 3 becomes 800001.
			struct Case
			{
				std::int32_t drawCalls, triangles, frames;
				std::string text;
			} cases[] = {
				{750, 750000, 0,
					"{color " + grey + "}dc/tris: {color " + grey + "}750 {color " + grey + "}/ {color " + grey +
						"}750000"},
				{751, 750001, 0,
					"{color " + grey + "}dc/tris: {color " + yellow + "}751 {color " + grey + "}/ {color " + yellow +
						"}750001"},
				{1000, 1000000, 0,
					"{color " + grey + "}dc/tris: {color " + yellow + "}1000 {color " + grey + "}/ {color " + yellow +
						"}1000000"},
				{1001, 1000001, 0,
					"{color " + grey + "}dc/tris: {color " + red + "}1001 {color " + grey + "}/ {color " + red +
						"}1000001"},
				// Per frame: 3003 / 3 and 2400005 / 3, whole numbers.
				{3003, 2400005, 3,
					"{color " + grey + "}dc/tris: {color " + red + "}1001 {color " + grey + "}/ {color " + yellow +
						"}800001"},
			};
			for (const Case& c : cases)
			{
				overlay_.DrawCounters() = {c.drawCalls, c.triangles, c.frames};
				// The clock moves on from the case before, and the default time step makes every
				// case a refresh.
				Step(now_ + 0.5);
				EXPECT_EQ(overlay_.GetDrawCallText(), c.text) << c.drawCalls;
				// Each refresh starts counting again.
				EXPECT_EQ(overlay_.DrawCounters().drawCalls, 0);
				EXPECT_EQ(overlay_.DrawCounters().frames, 0);
			}
		}

		TEST_F(PerfOverlayTest, LinesAreLaidOutDownTheLastViewsTopLeftCorner)
		{
			// With two views, the lines must follow the second one's margin rectangle and not the
			// first's.
			GetViewports().resize(2);
			GetViewports()[1].marginRect = {100.0f, 50.0f, 800.0f, 600.0f};
			UseFont();
			EXPECT_TRUE(overlay_.logFPSFirstScreen);
			EXPECT_FALSE(overlay_.minmax);

			overlay_.AddStat("RenderElements", 12.0f);
			Step(0.0);
			ASSERT_TRUE(overlay_.GetFrameRateLayout());
			ASSERT_TRUE(overlay_.GetDrawCallLayout());
			const FontLayoutPtr statLayout = overlay_.FindStat("RenderElements")->layout;
			ASSERT_TRUE(statLayout);
			// The corner (100, 50) is offset by 5 and 125, and each further line starts 20 lower,
			// the font's line height. All three rectangles end at 214, so the heights shrink from
			// 39 to 19 to -1, yet the last line still gets its text.
			EXPECT_EQ(overlay_.GetFrameRateLayout()->rect, (fpRect{105.0f, 175.0f, 300.0f, 39.0f}));
			EXPECT_EQ(overlay_.GetDrawCallLayout()->rect, (fpRect{105.0f, 195.0f, 300.0f, 19.0f}));
			EXPECT_EQ(statLayout->rect, (fpRect{105.0f, 215.0f, 300.0f, -1.0f}));
			EXPECT_EQ(statLayout->text, "RenderElements: 12");

			// An unchanged line keeps its layout.
			overlay_.AddStat("RenderElements", 12.0f);
			Step(0.5);
			// The average of 12 and 12 is still 12, so the text is the same and the very same
			// layout object stays.
			EXPECT_EQ(overlay_.FindStat("RenderElements")->layout, statLayout);

			overlay_.Shutdown();
			EXPECT_FALSE(overlay_.GetFrameRateLayout());
			EXPECT_FALSE(overlay_.GetDrawCallLayout());
			EXPECT_TRUE(overlay_.GetStats().empty());
		}

		TEST_F(PerfOverlayTest, LongNamesAndHugeValuesAreNeverCut)
		{
			const std::string name(300, 'n');
			overlay_.AddStat(name, 3e38f);
			// Set after the report: the range is collected in either mode, and the switch only
			// chooses what the text shows.
			overlay_.minmax = true;
			Step(0.0);
			const std::string& text = overlay_.FindStat(name)->text;
			// The three extra characters are the ": [" after the name.
			EXPECT_EQ(text.substr(0, name.size() + 3), name + ": [");
			// 3e38 written out has 39 digits, and the range shows it twice.
			EXPECT_GT(text.size(), name.size() + 2 * 38);
			// No interval yet: the widest frame-rate line there is.
			EXPECT_NE(overlay_.GetFrameRateText().find("  fps: ["), std::string::npos);
		}
	}
}
