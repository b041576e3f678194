#include "Common/Audio/Playback/AudioDefinition.h"
#include "Common/Audio/Playback/SoundFile.h"
#include "Common/Shared/SharedByteArray.h"

#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		namespace fs = std::filesystem;

		// The rate the synthesizer renders at: the band above 18 kHz that the
		// aliasing check looks at exists only there.
		constexpr int SampleRate = 44100;

		// One file of the bundle, decoded by the program's own readers to
		// channels of samples from -1 to 1.
		struct Decoded
		{
			std::string path;
			int sampleRate = 0;
			std::vector<std::vector<double>> channels;
		};

		Decoded Decode(const std::string& path)
		{
			Decoded decoded;
			decoded.path = SoundFile::ResolvePath(path);
			const std::shared_ptr<SoundFile> file = SoundFile::Create(path);
			if (!file || file->GetSize() == 0)
				return decoded;
			SharedByteArray bytes;
			const std::int32_t read = file->Read(file->GetSize(), false, bytes);
			const int channels = file->GetChannels();
			const int width = file->GetBytesPerSample();
			decoded.sampleRate = file->GetSampleRate();
			decoded.channels.assign(static_cast<std::size_t>(channels), {});
			const unsigned char* data = bytes.get();
			const std::size_t frames = static_cast<std::size_t>(read) / static_cast<std::size_t>(channels * width);
			for (std::size_t i = 0; i < frames; ++i)
				for (int c = 0; c < channels; ++c)
				{
					const unsigned char* at = data + (i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)) *
						static_cast<std::size_t>(width);
					const double value = width == 1 ? (at[0] - 128) / 128.0
													: static_cast<std::int16_t>(at[0] | (at[1] << 8)) / 32768.0;
					decoded.channels[static_cast<std::size_t>(c)].push_back(value);
				}
			return decoded;
		}

		double Decibels(double gain) { return 20.0 * std::log10(std::max(gain, 1e-9)); }

		double PeakDb(const Decoded& sound)
		{
			double peak = 0.0;
			for (const auto& channel : sound.channels)
				for (const double value : channel)
					peak = std::max(peak, std::abs(value));
			return Decibels(peak);
		}

		double RmsDb(const Decoded& sound)
		{
			double sum = 0.0;
			std::size_t count = 0;
			for (const auto& channel : sound.channels)
			{
				for (const double value : channel)
					sum += value * value;
				count += channel.size();
			}
			return Decibels(count > 0 ? std::sqrt(sum / double(count)) : 0.0);
		}

		void Fft(std::vector<std::complex<double>>& values)
		{
			const std::size_t n = values.size();
			for (std::size_t i = 1, j = 0; i < n; ++i)
			{
				std::size_t bit = n >> 1;
				for (; j & bit; bit >>= 1)
					j ^= bit;
				j ^= bit;
				if (i < j)
					std::swap(values[i], values[j]);
			}
			for (std::size_t length = 2; length <= n; length <<= 1)
			{
				const std::complex<double> turn = std::polar(1.0, -2.0 * 3.14159265358979323846 / double(length));
				for (std::size_t start = 0; start < n; start += length)
				{
					std::complex<double> w(1.0);
					for (std::size_t k = 0; k < length / 2; ++k, w *= turn)
					{
						const std::complex<double> even = values[start + k];
						const std::complex<double> odd = values[start + k + length / 2] * w;
						values[start + k] = even + odd;
						values[start + k + length / 2] = even - odd;
					}
				}
			}
		}

		// The share of the sound's energy above the frequency, from the
		// spectra of Hann-windowed frames.
		double ShareAbove(const Decoded& sound, double frequency)
		{
			constexpr std::size_t Size = 2048;
			const std::size_t first = static_cast<std::size_t>(std::ceil(frequency * Size / sound.sampleRate));
			double above = 0.0;
			double total = 0.0;
			for (const auto& channel : sound.channels)
				for (std::size_t start = 0; start < channel.size(); start += Size)
				{
					std::vector<std::complex<double>> frame(Size);
					for (std::size_t i = 0; i < Size && start + i < channel.size(); ++i)
						frame[i] = channel[start + i] * (0.5 - 0.5 * std::cos(2.0 * 3.14159265358979323846 * double(i) / Size));
					Fft(frame);
					for (std::size_t k = 1; k <= Size / 2; ++k)
					{
						const double energy = std::norm(frame[k]);
						total += energy;
						if (k >= first)
							above += energy;
					}
				}
			return total > 0.0 ? above / total : 0.0;
		}

		// The largest step between neighbouring samples of the channel, and the
		// step from its last sample back to its first.
		std::pair<double, double> Steps(const std::vector<double>& channel)
		{
			double largest = 0.0;
			for (std::size_t i = 1; i < channel.size(); ++i)
				largest = std::max(largest, std::abs(channel[i] - channel[i - 1]));
			return {largest, channel.empty() ? 0.0 : std::abs(channel.front() - channel.back())};
		}

		class BundleSounds : public ::testing::Test
		{
		protected:
			void SetUp() override
			{
				FileHandler::Initialize(VEK_BUILT_BUNDLE_DIR, save_.String());
				AudioDefinition::ResetForTests();
				ASSERT_TRUE(AudioDefinition::Load("Audio/sounds.xml"));
			}
			void TearDown() override { AudioDefinition::ResetForTests(); }

			// What every sound file of the bundle must be: readable at the
			// synthesizer's rate, not silent, not clipped, clean above 18 kHz.
			static void ExpectClean(const Decoded& sound)
			{
				SCOPED_TRACE(sound.path);
				ASSERT_FALSE(sound.channels.empty());
				ASSERT_FALSE(sound.channels[0].empty());
				EXPECT_EQ(sound.sampleRate, SampleRate);
				EXPECT_LE(PeakDb(sound), -1.0);
				EXPECT_GT(PeakDb(sound), -20.0);
				EXPECT_LT(ShareAbove(sound, 18000.0), 0.001);
			}

			test::LogCapture log_;
			test::TempFolder save_;
		};

		// Every sample of every cue: clean, and their peaks within 6 dB of one
		// another, so that no cue drowns the others before its volume is set.
		TEST_F(BundleSounds, EveryCueSampleIsCleanAndAsLoudAsTheOthers)
		{
			std::vector<double> peaks;
			std::set<std::string> files;
			for (const AudioCue& cue : AudioDefinition::GetCues())
			{
				SCOPED_TRACE(cue.name.c_str());
				EXPECT_FALSE(cue.samples.empty());
				for (const AudioSample& sample : cue.samples)
				{
					if (!files.insert(sample.file).second)
						continue;
					const Decoded sound = Decode("Audio/Sounds/" + sample.file);
					ExpectClean(sound);
					peaks.push_back(PeakDb(sound));
				}
			}
			ASSERT_FALSE(peaks.empty());
			const auto [quietest, loudest] = std::minmax_element(peaks.begin(), peaks.end());
			EXPECT_LE(*loudest - *quietest, 6.0);
			EXPECT_THAT(log_.Problems(), ::testing::IsEmpty());
		}

		// Every piece of music the cues name and every file of the music
		// folder (the cutscenes' sound among them): clean, 30 to 90 seconds
		// long, equally loud within
		// 2 dB either way of their mean, and looping without a click: the step
		// from the last sample back to the first is no larger than the largest
		// step within the piece.
		TEST_F(BundleSounds, EveryPieceOfMusicIsCleanEquallyLoudAndLoopsWithoutAClick)
		{
			std::set<std::string> pieces;
			for (const std::string& name : AudioDefinition::GetMusicNames())
				pieces.insert(name);
			for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(VEK_BUILT_BUNDLE_DIR) / "Audio/Music"))
				pieces.insert(entry.path().stem().string());
			ASSERT_GE(pieces.size(), AudioDefinition::GetMusicNames().size());

			std::vector<double> loudness;
			for (const std::string& piece : pieces)
			{
				const Decoded sound = Decode("Audio/Music/" + piece);
				SCOPED_TRACE(sound.path);
				ExpectClean(sound);
				if (sound.channels.empty())
					continue;
				const double seconds = double(sound.channels[0].size()) / SampleRate;
				EXPECT_GE(seconds, 30.0);
				EXPECT_LE(seconds, 90.0);
				for (const auto& channel : sound.channels)
				{
					const auto [largest, join] = Steps(channel);
					EXPECT_LE(join, largest);
				}
				loudness.push_back(RmsDb(sound));
			}
			ASSERT_FALSE(loudness.empty());
			const double mean = std::accumulate(loudness.begin(), loudness.end(), 0.0) / double(loudness.size());
			for (const double each : loudness)
				EXPECT_NEAR(each, mean, 2.0);
			EXPECT_THAT(log_.Problems(), ::testing::IsEmpty());
		}
	}
}
