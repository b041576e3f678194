/*
 * Listens to what the player really puts out: the wave backend writes the mix to a file in real
 * time while the tests play, sleep and stop. Mixed then closes the device and returns the samples,
 * Peaks reduces them to one loudness value per window, and Runs finds the loud stretches. As the
 * timing depends on real sleeps, the checks leave whole windows of slack and compare no exact
 * positions.
 */
#include "Framework/Code/OpenAL/Audio/SoundPlayerFixture.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace vek
{
	namespace
	{
		// 20 ms windows of what the wave backend wrote.
		constexpr std::size_t Window = test::OpenALTestDevice::Rate / 50;

		void Wait(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

		class OALSoundPlayerOutputTest : public test::SoundPlayerFixture
		{
		protected:
			// The base constructor opens the device, so the backend has to be named here; SetUp
			// would be too late.
			OALSoundPlayerOutputTest() : SoundPlayerFixture("wave") {}

			void SetUp() override
			{
				SoundPlayerFixture::SetUp();
				// GTEST_SKIP in the base SetUp only returns from that function, so without this
				// test the code would go on with a null player.
				if (!IsSkipped())
					player_->LoadGroup("");
			}

			// Closes the device and reads the mono 16-bit samples of its file.
			std::vector<std::int16_t> Mixed()
			{
				// The player needs the context, so it goes before the device. Nothing can be
				// played after this call, and TearDown may repeat both steps because they leave
				// null pointers behind.
				player_.reset();
				device_.Close();
				return device_.ReadWave();
			}

			// The loudest sample of each window.
			static std::vector<int> Peaks(const std::vector<std::int16_t>& samples)
			{
				std::vector<int> peaks;
				// A window is 22050 / 50 = 441 samples, and an incomplete one at the end is
				// dropped: 1000 samples give two peaks and leave 118 unread.
				for (std::size_t start = 0; start + Window <= samples.size(); start += Window)
				{
					int peak = 0;
					for (std::size_t i = start; i < start + Window; ++i)
						peak = std::max(peak, std::abs(int(samples[i])));
					peaks.push_back(peak);
				}
				return peaks;
			}

			// The windows louder than the threshold, as [first, last] runs.
			static std::vector<std::pair<std::size_t, std::size_t>> Runs(const std::vector<int>& peaks, int threshold)
			{
				// With a threshold of 1000 the peaks 0, 2000, 3000, 0, 1500 give the runs [1, 2]
				// and [4, 4].
				std::vector<std::pair<std::size_t, std::size_t>> runs;
				for (std::size_t i = 0; i < peaks.size(); ++i)
				{
					if (peaks[i] <= threshold)
						continue;
					if (!runs.empty() && runs.back().second + 1 == i)
						runs.back().second = i;
					else
						runs.emplace_back(i, i);
				}
				return runs;
			}
		};

		TEST_F(OALSoundPlayerOutputTest, PlayedToneIsInTheFileBetweenSilences)
		{
			Wait(150);
			const std::int32_t handle = Play("tone");
			ASSERT_NE(handle, 0);
			Wait(300);
			player_->Stop(handle);
			Wait(150);
			const std::vector<std::int16_t> samples = Mixed();
			const std::vector<int> peaks = Peaks(samples);
			const auto runs = Runs(peaks, 1000);
			ASSERT_EQ(runs.size(), 1u);
			EXPECT_GE(runs[0].first, 2u);
			EXPECT_LT(runs[0].second + 2, peaks.size());
			EXPECT_LT(*std::max_element(peaks.begin(), peaks.begin() + 2), 100);
			// The window right after the run is left out, since it may still hold a quiet rest of
			// the tone.
			EXPECT_LT(*std::max_element(peaks.begin() + static_cast<std::ptrdiff_t>(runs[0].second) + 2, peaks.end()), 100);
			// Whole windows inside the tone: one rising zero crossing per period.
			const std::size_t from = (runs[0].first + 1) * Window;
			// The first and last loud windows are skipped because the tone may begin or end inside
			// them.
			const std::size_t to = runs[0].second * Window;
			ASSERT_GT(to, from + Window * 4);
			int crossings = 0;
			for (std::size_t i = from + 1; i < to; ++i)
				crossings += samples[i - 1] < 0 && samples[i] >= 0;
			// Ten windows are 4410 samples; 88 crossings in them give 88 × 22050 / 4410 = 440 Hz.
			// In the shortest stretch, about four windows, one crossing more or less shifts the
			// result by 12.5 Hz, still within the tolerance.
			const double frequency = crossings * double(test::OpenALTestDevice::Rate) / double(to - from);
			EXPECT_NEAR(frequency, 441.0, 15.0);
		}

		TEST_F(OALSoundPlayerOutputTest, HalfVolumeHalvesTheAmplitude)
		{
			Wait(100);
			std::int32_t handle = Play("tone", 0, 1.0f);
			Wait(200);
			player_->Stop(handle);
			Wait(150);
			handle = Play("tone", 0, 0.5f);
			Wait(200);
			player_->Stop(handle);
			Wait(100);
			const std::vector<int> peaks = Peaks(Mixed());
			const auto runs = Runs(peaks, 1000);
			ASSERT_EQ(runs.size(), 2u);
			const int full = *std::max_element(peaks.begin() + static_cast<std::ptrdiff_t>(runs[0].first),
				peaks.begin() + static_cast<std::ptrdiff_t>(runs[0].second) + 1);
			const int half = *std::max_element(peaks.begin() + static_cast<std::ptrdiff_t>(runs[1].first),
				peaks.begin() + static_cast<std::ptrdiff_t>(runs[1].second) + 1);
			// Only the ratio is checked, so the test does not depend on how loud the tone file is.
			EXPECT_NEAR(double(half) / full, 0.5, 0.05);
		}

		TEST_F(OALSoundPlayerOutputTest, FocusMutedUpdateSilencesTheSound)
		{
			Wait(100);
			// Looped, so the silence later on cannot come from the sound reaching its end.
			ASSERT_NE(Play("tone", 1), 0);
			Wait(200);
			events_.focusLost.Fire();
			Update();
			Wait(250);
			const std::vector<int> peaks = Peaks(Mixed());
			const auto runs = Runs(peaks, 1000);
			ASSERT_EQ(runs.size(), 1u);
			EXPECT_LT(runs[0].second + 3, peaks.size());
			EXPECT_LT(*std::max_element(peaks.begin() + static_cast<std::ptrdiff_t>(runs[0].second) + 2, peaks.end()), 100);
		}
	}
}
