/*
 * Checks the wave reader against files made in memory by the sound generator, so what each
 * recording should hold is known beforehand. One test damages a good file the way an unfinished
 * one looks and expects the same result from both; the other feeds in unreadable files and
 * compares the exact error texts.
 */
#include "WaveRecording.h"

#include "SoundSynth.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using namespace test;
		constexpr int Rate = 22050;

		// The lead-in and the sound add up to 0.5 + 0.3 = 0.8 s, which the frame count in the
		// first test relies on. Equal start and end frequencies hold the pitch still.
		SoundSynth::Sound Sound(SoundSynth::Kind kind, double frequency, int channels = 1)
		{
			SoundSynth::Sound sound;
			sound.kind = kind;
			sound.frequency = sound.endFrequency = frequency;
			sound.seconds = 0.3;
			sound.leadIn = 0.5;
			sound.sampleRate = Rate;
			sound.channels = channels;
			sound.amplitude = 0.5;
			return sound;
		}

		std::vector<unsigned char> Wav(const SoundSynth::Sound& sound)
		{
			return SoundSynth::EncodeWav(sound, SoundSynth::Synthesize(sound));
		}

		// The generator's file as the wave backend leaves it while it still
		// writes: both sizes unset, the last frame cut in half.
		std::vector<unsigned char> Unfinished(std::vector<unsigned char> bytes)
		{
			// Bytes 4 and 40 are the RIFF and data sizes only while the header is 12 bytes, a
			// 16-byte format chunk with its own 8, and then the data chunk at 36.
			for (const std::size_t at : {std::size_t(4), std::size_t(40)})
				for (std::size_t i = 0; i < 4; ++i)
					bytes[at + i] = 0xFF;
			bytes.push_back(0x12);
			return bytes;
		}

		TEST(WaveRecording, AFileStillBeingWrittenGivesTheWholeFramesItHolds)
		{
			const std::vector<unsigned char> whole = Wav(Sound(SoundSynth::Kind::Tone, 1000, 2));
			const std::vector<unsigned char> unfinished = Unfinished(whole);
			for (const auto& file : {whole, unfinished})
			{
				const WaveRecording wave = ParseWave(file);
				ASSERT_EQ(wave.error, "");
				EXPECT_EQ(wave.rate, Rate);
				EXPECT_EQ(wave.channels, 2);
				// 0.8 s at 22050 frames a second is 17640; one frame either way is left for
				// rounding.
				EXPECT_NEAR(double(wave.Frames()), 0.8 * Rate, 1.0);
				// Both channels carry the tone: their mean is the tone itself.
				const auto loudest = std::max_element(wave.samples.begin(), wave.samples.end());
				EXPECT_NEAR(*loudest, 0.5, 0.01);
			}
			// The frames so far, from the file's size alone.
			const TempFolder folder;
			// At 4 bytes a frame the file is some 70 KB, far more than the head RecordedFrames
			// reads, so the count can only be right if it comes from the size on disk.
			EXPECT_EQ(RecordedFrames(folder.Write("out.wav", std::string(unfinished.begin(), unfinished.end()))),
				ParseWave(unfinished).Frames());
		}

		TEST(WaveRecording, WhatCannotBeReadSaysWhy)
		{
			std::vector<unsigned char> eightBit = Wav([] {
				SoundSynth::Sound sound = Sound(SoundSynth::Kind::Tone, 1000);
				sound.bits = 8;
				return sound;
			}());
			std::vector<unsigned char> noData = Wav(Sound(SoundSynth::Kind::Tone, 1000));
			// Cuts the file just before its data chunk: the format is read and accepted, then the
			// walk runs out of bytes.
			noData.resize(36);
			const struct
			{
				std::vector<unsigned char> file;
				const char* error;
			} cases[] = {
				{{}, "the wave file is empty"},
				{{'R', 'I', 'F', 'F', 0, 0}, "not a RIFF/WAVE file (6 bytes)"},
				{eightBit, "not 16-bit PCM: format 1, 8 bits a sample"},
				{noData, "the wave file has no data chunk"},
			};
			for (const auto& c : cases)
			{
				const WaveRecording wave = ParseWave(c.file);
				EXPECT_EQ(wave.error, c.error);
				EXPECT_TRUE(wave.samples.empty());
			}
			EXPECT_NE(ReadWave("/nonexistent/out.wav").error.find("cannot read /nonexistent/out.wav"),
				std::string::npos);
			EXPECT_EQ(RecordedFrames("/nonexistent/out.wav"), 0);
		}
	}
}
