/*
 * Checks the tone search against recordings whose content is known, then checks that the bundle's
 * own sounds keep the frequency gaps that search relies on. Sound describes a sound, Wav has the
 * real generator render and encode it, and ParseWave reads the bytes back, so generator and reader
 * must agree on format and amplitude. The expected times rest on Sound's half second of silence
 * before 0.3 s of sound. The last test renders nothing: it holds the bundle's cue list against the
 * tones read from the source descriptions.
 */
#include "WaveTones.h"

#include "SoundSynth.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using namespace test;
		constexpr int Rate = 22050;

		// At 22050 Hz the lead-in ends at frame 11025 and the sound at frame 17640. Both
		// frequencies start out equal; the music test replaces endFrequency, which for a melody
		// holds the drone.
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
			// Offsets 4 and 40 hold the RIFF and data chunk sizes in the generator's header; four
			// bytes of 0xFF make each read as 4294967295, far beyond the bytes present.
			for (const std::size_t at : {std::size_t(4), std::size_t(40)})
				for (std::size_t i = 0; i < 4; ++i)
					bytes[at + i] = 0xFF;
			// One byte is less than a 16-bit frame in mono or stereo, so the reader must drop it
			// and the frame count must not change.
			bytes.push_back(0x12);
			return bytes;
		}

		TEST(WaveTones, ATonePlayedIsFoundAfterItsLeadInAndNowhereElse)
		{
			struct Case
			{
				const char* what;
				std::vector<unsigned char> file;
				double lookFor;
				bool found;
			};
			using K = SoundSynth::Kind;
			// A search for 1976 Hz compares with about 1907 and 2045 Hz. The 1847 Hz tone lies
			// nearer to 1907 than to 1976, so what leaks from it gives 1976 no lead.
			const Case cases[] = {
				{"the tone itself", Wav(Sound(K::Tone, 1847)), 1847, true},
				{"a stereo file still being written", Unfinished(Wav(Sound(K::Tone, 1847, 2))), 1847, true},
				{"the next cue's tone, 7% up", Wav(Sound(K::Tone, 1847)), 1976, false},
				{"a noise burst's own tone", Wav(Sound(K::Noise, 2421)), 2421, true},
				{"a plain noise burst", Wav(Sound(K::Noise, 0)), 2421, false},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				const WaveRecording wave = ParseWave(c.file);
				ASSERT_EQ(wave.error, "");
				ASSERT_EQ(wave.rate, Rate);
				ASSERT_NEAR(double(wave.Frames()), 0.8 * Rate, 1.0);
				const ToneSearch after = FindTone(wave, Rate / 2, wave.Frames(), c.lookFor);
				EXPECT_EQ(after.error, "");
				EXPECT_EQ(after.found, c.found) << "strongest " << after.strength;
				if (c.found)
				{
					// The position counts from the start of the recording. Counted from the start
					// of the searched stretch it could be at most 6615 and would fail against the
					// bound of 9923.
					EXPECT_GE(after.at, Rate / 2 - Rate / 20) << "found before the sound began";
				}
				// The silence before it holds nothing.
				EXPECT_FALSE(FindTone(wave, 0, Rate / 2 - Rate / 10, c.lookFor).found);
			}
			// A file still being written counts its whole frames from its size.
			const TempFolder folder;
			const std::vector<unsigned char> unfinished = Unfinished(Wav(Sound(K::Tone, 1847, 2)));
			EXPECT_EQ(RecordedFrames(folder.Write("out.wav", std::string(unfinished.begin(), unfinished.end()))),
				ParseWave(unfinished).Frames());
			// The strength is the tone's amplitude.
			const WaveRecording tone = ParseWave(Wav(Sound(K::Tone, 1000)));
			// The 5512 frames from 11025 on end at 16537, inside the sound; silence in the window
			// would pull the measured amplitude below 0.5.
			EXPECT_NEAR(ToneStrength(tone, Rate / 2, Rate / 4, 1000), 0.5, 0.01);
		}

		TEST(WaveTones, TheLoudestDroneTellsWhichMusicPlays)
		{
			SoundSynth::Sound music = Sound(SoundSynth::Kind::Melody, 220, 2);
			music.endFrequency = 50;
			music.seconds = 3.0;
			music.leadIn = 0.0;
			// Semitones above the 220 Hz base: 4 gives about 277 Hz, 7 about 330 and 12 gives 440,
			// the values the last check below uses as rivals.
			music.notes = {0, 4, 7, 12};
			const WaveRecording wave = ParseWave(Wav(music));
			ASSERT_EQ(wave.error, "");
			EXPECT_TRUE(FindDrone(wave, 0, wave.Frames(), 50, {44, 56}).found);
			EXPECT_FALSE(FindDrone(wave, 0, wave.Frames(), 44, {50, 56}).found);
			// Beside the melody's own notes the drone is the quieter one.
			EXPECT_FALSE(FindDrone(wave, 0, wave.Frames(), 50, {220, 277, 330, 440}).found);
		}

		TEST(WaveTones, WhatCannotBeReadOrSearchedSaysWhy)
		{
			std::vector<unsigned char> eightBit = Wav([] {
				SoundSynth::Sound sound = Sound(SoundSynth::Kind::Tone, 1000);
				sound.bits = 8;
				return sound;
			}());
			std::vector<unsigned char> noData = Wav(Sound(SoundSynth::Kind::Tone, 1000));
			// Keeps the 12-byte RIFF header and the 24-byte format chunk, so the format is still
			// valid and the missing data chunk is what gets reported.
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
				// The search hands on the recording's own error, so a caller that skips the check
				// after reading still learns why nothing was found.
				EXPECT_EQ(FindTone(wave, 0, 1000, 1000).error, c.error);
			}
			EXPECT_NE(ReadWave("/nonexistent/out.wav").error.find("cannot read /nonexistent/out.wav"),
				std::string::npos);
			EXPECT_EQ(RecordedFrames("/nonexistent/out.wav"), 0);
			EXPECT_EQ(FindSound({}, 0, 1000, "no_such_cue").error, "no sound of the bundle is called no_such_cue");
			// A stretch shorter than a window is no answer either way.
			const WaveRecording wave = ParseWave(Wav(Sound(SoundSynth::Kind::Tone, 1000)));
			// The end is cut back to the recording's, frame 17640, which leaves 1102 frames where
			// a window needs 2205.
			EXPECT_EQ(FindTone(wave, wave.Frames() - Rate / 20, wave.Frames() + Rate, 1000).error,
				"the recording from 0.75 s to 0.80 s is shorter than a window of 0.10 s");
		}

		// The bundle's sounds are only told apart in a recording while no two
		// share a frequency: each cue's tone, each music's drone and the
		// melodies above the drones.
		TEST(WaveTones, EveryCueAndEveryMusicOfTheBundleHasAToneOfItsOwn)
		{
			const BundleTones& tones = TheBundleTones();
			ASSERT_FALSE(tones.empty());
			std::ifstream in(std::string(VEK_BUNDLE_DIR) + "/Audio/sounds.xml");
			std::stringstream text;
			text << in.rdbuf();
			const std::string xml = text.str();
			// Name must come first in the element and hold word characters alone, or the entry is
			// passed over unchecked. The third group is the rest of the attributes. The raw string
			// needs its own delimiter because the pattern contains a parenthesis followed by a
			// quote.
			const std::regex entry(R"re(<(AudioCue|Music) Name="(\w+)"([^>]*)>)re");
			int entries = 0;
			for (auto it = std::sregex_iterator(xml.begin(), xml.end(), entry); it != std::sregex_iterator(); ++it)
			{
				++entries;
				const std::string name = (*it)[2];
				SCOPED_TRACE(name);
				const auto found = tones.find(name);
				ASSERT_NE(found, tones.end()) << "no sound of its own";
				EXPECT_EQ(found->second.music, (*it)[1] == "Music");
				EXPECT_EQ((*it)[3].str().find("File="), std::string::npos) << "plays another's sample";
				EXPECT_EQ((*it)[3].str().find("Pitch="), std::string::npos) << "its tone wanders";
			}
			ASSERT_GT(entries, 0) << "no cue read";
			EXPECT_EQ(xml.find("<Sample"), std::string::npos) << "a cue of several samples";

			// The gap is measured against the lower frequency, so the order of the arguments does
			// not matter: 1847 and 1976 are 129 Hz apart and pass at 6%, which asks for about 111.
			const auto apart = [](double a, double b, double share) {
				return std::fabs(a - b) >= share * std::min(a, b);
			};
			// Each pair is visited in both orders because the melody check is one-sided: it holds
			// this tone against the other's notes. A cue has no notes, so that inner loop does
			// nothing for it.
			for (const auto& [name, tone] : tones)
				for (const auto& [other, its] : tones)
				{
					if (name == other)
						continue;
					SCOPED_TRACE(name + " beside " + other);
					// Cues 6% apart (the contrast's ±3.5%), drones 10% (a whole
					// second's window).
					EXPECT_TRUE(apart(tone.frequency, its.frequency, tone.music && its.music ? 0.10 : 0.06));
					for (const double note : its.notes)
						EXPECT_TRUE(apart(tone.frequency, note, 0.10)) << note << " Hz of its melody";
				}
		}
	}
}
