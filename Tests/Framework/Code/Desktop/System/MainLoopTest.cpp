/*
 * Tests the timing of the main loop without real time passing. A fake host supplies a clock that
 * moves by scripted amounts and records the sleeps, updates and frames the loop asks for; the
 * tests then compare those records with worked-out values. DeriveLoopConstants turns the settings
 * into the limits the loop runs with and is tested by itself first. The loop also reads the global
 * DesktopSwitches, so the fixture resets them after each test.
 */
#include "Desktop/System/DesktopSwitches.h"
#include "Desktop/System/MainLoop.h"

#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace vek
{
	namespace
	{
		constexpr std::uint64_t Frequency = 1000000;  // microseconds

		// A clock the test moves by hand, and a record of what the loop did.
		// The loop reads the clock once when it starts and once at the start of
		// each pass: pass n sees it moved by passTimes[n - 1] seconds, and the
		// pass after the last one quits.
		class FakeHost : public IMainLoopHost
		{
		public:
			std::uint64_t GetCounter() override
			{
				// The read at the start, with reads at 0, returns the clock unmoved, and read n +
				// 1 adds passTimes[n - 1]. Rounding to whole microseconds keeps 0.040 s at exactly
				// 40000 ticks.
				if (reads > 0 && reads - 1 < passTimes.size())
					counter += static_cast<std::uint64_t>(std::llround(passTimes[reads - 1] * Frequency));
				++reads;
				return counter;
			}
			std::uint64_t GetFrequency() override { return Frequency; }
			void Sleep(std::uint32_t milliseconds) override { sleeps.push_back(milliseconds); }
			std::optional<double> GetTimerResolution() override { return resolution; }
			// Counts on the loop having read the clock once already in this pass. With one entry,
			// pass 1 sees 2 - 1 <= 1 and goes on, and pass 2 sees 3 - 1 <= 1 fail and quits.
			bool PumpEvents() override { return reads - 1 <= passTimes.size(); }
			void ApplyFullscreen() override {}
			bool IsUnfocused() override { return unfocused; }
			bool ShouldQuit() override { return false; }
			void Update(float step) override { updates.push_back(step); }
			void DrawFrame(float interpolation, float frameTime) override
			{
				// Notes how many updates had run by this frame, which shows the order of updating
				// and drawing.
				frames.push_back({interpolation, frameTime, updates.size()});
			}

			struct Frame
			{
				float interpolation;
				float frameTime;
				std::size_t updatesSoFar;
			};

			// Starts well above zero, so that a test can set the unsigned counter back by a second
			// without wrapping round.
			std::uint64_t counter = 1000 * Frequency;
			std::vector<double> passTimes;
			std::size_t reads = 0;
			std::optional<double> resolution = 0.0005;
			bool unfocused = false;
			std::vector<std::uint32_t> sleeps;
			std::vector<float> updates;
			std::vector<Frame> frames;
		};

		class MainLoopTest : public ::testing::Test
		{
		protected:
			void TearDown() override
			{
				DesktopSwitches::capture = false;
				DesktopSwitches::sleepALot = false;
				DesktopSwitches::disableSleep = false;
			}

			// Runs the loop over passes that each find the clock moved by one entry.
			void Run(const LoopSettings& settings, std::vector<double> frameTimes)
			{
				// The script must be in place before the loop runs, since the host takes each
				// entry as the clock is read.
				host_.passTimes = std::move(frameTimes);
				MainLoop loop(host_, DeriveLoopConstants(settings));
				loop.Start();
				while (loop.RunPass())
				{
				}
				accumulator_ = loop.GetAccumulator();
			}

			test::LogCapture log_;
			FakeHost host_;
			float accumulator_ = 0.0f;
		};

		TEST(LoopConstantsTest, FrameRateLimitsAndTheirCorrections)
		{
			struct Case
			{
				float maxFps;
				float minFps;
				float expectedInterval;
			} cases[] = {
				{60.0f, 10.0f, 1.0f / 60.0f},
				{0.0f, 10.0f, 1.0f / 1000.0f},    // 0: only the ceiling
				{5.0f, 10.0f, 1.0f / 11.0f},      // below min + 1: raised to it
				{5000.0f, 10.0f, 1.0f / 1000.0f}, // above the ceiling
				{30.0f, 2000.0f, 1.0f / 1000.0f}, // min + 1 beyond the ceiling
			};
			test::LogCapture log;
			for (const Case& c : cases)
			{
				LoopSettings settings;
				settings.maxFramesPerSecond = c.maxFps;
				settings.minFramesPerSecond = c.minFps;
				const LoopConstants constants = DeriveLoopConstants(settings);
				EXPECT_FLOAT_EQ(constants.minimumFrameInterval, c.expectedInterval) << c.maxFps << " " << c.minFps;
				// The longest frame time follows the minimum rate as given: with 2000 it is 1/2000
				// s, though the interval stops at 1/1000 s.
				EXPECT_FLOAT_EQ(constants.maximumFrameTime, 1.0f / c.minFps);
			}
			// Corrections to the frame rate limits are made silently, unlike the bad rates in the
			// next test.
			EXPECT_TRUE(log.Problems().empty());
		}

		TEST(LoopConstantsTest, RatesThatWouldStallTheLoopAreMendedWithOneWarningEach)
		{
			// Zero updates per second is a valid choice meaning no fixed step, so it gives no
			// warning, while a negative rate ends the same way with one. A minimum frame rate of
			// zero or less leaves the frame time without a cap and is warned about too.
			struct Case
			{
				float updatesPerSecond;
				float minFps;
				bool fixedStep;
				bool capped;
				std::size_t warnings;
			} cases[] = {
				{60.0f, 10.0f, true, true, 0},
				{0.0f, 10.0f, false, true, 0},
				{-30.0f, 10.0f, false, true, 1},
				{60.0f, 0.0f, true, false, 1},
				{60.0f, -5.0f, true, false, 1},
				{-1.0f, -1.0f, false, false, 2},
			};
			for (const Case& c : cases)
			{
				test::LogCapture log;
				LoopSettings settings;
				settings.updatesPerSecond = c.updatesPerSecond;
				settings.minFramesPerSecond = c.minFps;
				const LoopConstants constants = DeriveLoopConstants(settings);
				EXPECT_EQ(constants.HasFixedStep(), c.fixedStep) << c.updatesPerSecond;
				EXPECT_EQ(std::isfinite(constants.maximumFrameTime), c.capped) << c.minFps;
				EXPECT_EQ(log.Problems().size(), c.warnings) << c.updatesPerSecond << " " << c.minFps;
				// Whatever was mended, a frame can still be drawn.
				EXPECT_GT(constants.minimumFrameInterval, 0.0f);
				EXPECT_LE(constants.minimumFrameInterval, 1.0f);
			}
		}

		TEST_F(MainLoopTest, FixedStepRunsWholeUpdatesAndCarriesTheRestAsInterpolation)
		{
			LoopSettings settings;
			// At 60 updates a second, 40 ms holds two steps of 16.67 ms. The remaining 6.67 ms is
			// 0.4 of a step, which becomes the interpolation and stays in the accumulator.
			Run(settings, {0.040});
			ASSERT_EQ(host_.frames.size(), 1u);
			EXPECT_EQ(host_.updates.size(), 2u);
			for (float step : host_.updates)
				EXPECT_FLOAT_EQ(step, 1.0f / 60.0f);
			EXPECT_NEAR(host_.frames[0].frameTime, 0.040f, 1e-6f);
			EXPECT_NEAR(host_.frames[0].interpolation, 0.4f, 1e-3f);
			EXPECT_NEAR(accumulator_, 0.040f - 2.0f / 60.0f, 1e-6f);
			EXPECT_EQ(host_.frames[0].updatesSoFar, 2u) << "updates run before the frame is drawn";
		}

		TEST_F(MainLoopTest, WithoutFixedStepEachFrameIsOneUpdateOfTheWholeFrame)
		{
			LoopSettings settings;
			settings.updatesPerSecond = 0.0f;
			Run(settings, {0.040, 0.025});
			ASSERT_EQ(host_.frames.size(), 2u);
			ASSERT_EQ(host_.updates.size(), 2u);
			EXPECT_NEAR(host_.updates[0], 0.040f, 1e-6f);
			EXPECT_NEAR(host_.updates[1], 0.025f, 1e-6f);
			// No part of a step is left over, so the frame is drawn fully at the latest update.
			for (const FakeHost::Frame& frame : host_.frames)
				EXPECT_EQ(frame.interpolation, 1.0f);
		}

		TEST_F(MainLoopTest, ALongStallCountsOnlyAsLongAsTheLowestFrameRateAllows)
		{
			LoopSettings settings;
			// Two seconds are cut to 0.1 s, one frame at 10 per second, which holds six steps of
			// 1/60 s. Without the cap the loop would run 120 updates to catch up.
			Run(settings, {2.0});
			ASSERT_EQ(host_.frames.size(), 1u);
			EXPECT_FLOAT_EQ(host_.frames[0].frameTime, 0.1f);
			EXPECT_EQ(host_.updates.size(), 6u);
		}

		TEST_F(MainLoopTest, CaptureCountsEveryFrameAsOneFrameAt5994)
		{
			DesktopSwitches::capture = true;
			LoopSettings settings;
			// All three passes draw, even the one of 1 ms that would otherwise wait for the frame
			// interval. The measured times play no part, so the comparison can be exact.
			Run(settings, {0.5, 0.001, 0.030});
			ASSERT_EQ(host_.frames.size(), 3u);
			for (const FakeHost::Frame& frame : host_.frames)
				EXPECT_EQ(frame.frameTime, CapturedFrameTime);
		}

		TEST_F(MainLoopTest, FramesWithinTheIntervalWaitAndSleepShortOfIt)
		{
			LoopSettings settings;
			settings.maxFramesPerSecond = 50.0f;  // 20 ms apart
			// 5 ms: wait, sleeping 20 − 5 − 0.5 ms; 8 ms more (13 ms): wait; 10 ms
			// more (23 ms since the last frame): draw.
			Run(settings, {0.005, 0.008, 0.010});
			EXPECT_EQ(host_.frames.size(), 1u);
			ASSERT_GE(host_.sleeps.size(), 2u);
			// The remaining 14.5 ms and 6.5 ms are cut down to whole milliseconds, so that the
			// sleep ends before the frame is due.
			EXPECT_EQ(host_.sleeps[0], 14u);
			EXPECT_EQ(host_.sleeps[1], 6u);

			// Waiting spins with busy waiting, and where the resolution is unknown.
			for (int variant = 0; variant < 2; ++variant)
			{
				// A new host starts the clock script again; with the old read count the new
				// entries would be passed over.
				host_ = FakeHost();
				settings.busyWait = variant == 0;
				if (variant == 1)
					host_.resolution.reset();
				Run(settings, {0.005, 0.008});
				EXPECT_TRUE(host_.sleeps.empty()) << variant;
			}
		}

		TEST_F(MainLoopTest, TimeRunningBackwardsIsLoggedAndSkipped)
		{
			LoopSettings settings;
			// Run is not used here, because the clock has to be moved between Start and the first
			// pass.
			host_.passTimes = {0.030, 0.030};
			MainLoop loop(host_, DeriveLoopConstants(settings));
			loop.Start();
			// The first pass adds its 30 ms, so the loop sees the clock 0.97 s behind its last
			// reading.
			host_.counter -= Frequency;  // the clock jumps back a second
			EXPECT_TRUE(loop.RunPass());
			EXPECT_TRUE(host_.frames.empty());
			EXPECT_EQ(log_.CountContaining("Warning: Time went backwards"), 1u);
			// Measured from the moment it went back: the next pass draws 30 ms.
			EXPECT_TRUE(loop.RunPass());
			ASSERT_EQ(host_.frames.size(), 1u);
			EXPECT_NEAR(host_.frames[0].frameTime, 0.030f, 1e-6f);
			EXPECT_FALSE(loop.RunPass());
		}

		TEST_F(MainLoopTest, AnUnfocusedWindowSleepsEveryPassAndSleepALotLonger)
		{
			// Sleeping a lot takes the place of the unfocused sleep instead of adding to it, and
			// disableSleep suppresses the unfocused sleep.
			struct Case
			{
				bool unfocused;
				bool sleepALot;
				bool disableSleep;
				std::uint32_t expected;  // 0: no such sleep
			} cases[] = {
				{true, false, false, UnfocusedSleepMilliseconds},
				{false, true, false, SleepALotMilliseconds},
				{true, true, false, SleepALotMilliseconds},
				{true, false, true, 0},
				{false, false, false, 0},
			};
			for (const Case& c : cases)
			{
				host_ = FakeHost();
				host_.unfocused = c.unfocused;
				DesktopSwitches::sleepALot = c.sleepALot;
				DesktopSwitches::disableSleep = c.disableSleep;
				LoopSettings settings;
				settings.busyWait = true;  // no waiting sleeps mixed in
				// The first pass draws, the second comes 1 ms later and waits, and the third draws
				// at 41 ms. That makes three sleeps and two frames; the pass that quits does not
				// sleep.
				Run(settings, {0.040, 0.001, 0.040});
				const std::vector<std::uint32_t> expected(c.expected ? 3u : 0u, c.expected);
				EXPECT_EQ(host_.sleeps, expected) << c.unfocused << c.sleepALot << c.disableSleep;
				// Drawn and waiting passes alike.
				EXPECT_EQ(host_.frames.size(), 2u);
			}
		}
	}
}
