#include "Recipes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace vek::Synth
{
	namespace
	{
		constexpr const char* Header = "tempo 120\nbeats 4\nsteps 2\nkey D3 minor\ninstrument lead sine\n";

		bool Read(const std::string& text, Score& score, std::string& error)
		{
			std::istringstream in(text);
			return ReadScore(in, score, error);
		}

		double Semitones(double frequency, double from) { return 12.0 * std::log2(frequency / from); }

		// A track word's notes, as semitones from the key's root: degrees with
		// their octave marks and accidentals (a '#' before a degree is a sharp,
		// not a comment), note names and chords.
		TEST(SoundRecipes, TrackWordsAreNotesOfTheKey)
		{
			const struct
			{
				const char* word;
				std::vector<double> semitones;
			} cases[] = {
				{"1", {0}},
				{"3", {3}},
				{"8", {12}},
				{"b7,,", {-15}},
				{"#4'", {18}},
				{"1+3+5", {0, 3, 7}},
				{"A3!", {7}},
			};
			for (const auto& c : cases)
			{
				SCOPED_TRACE(c.word);
				Score score;
				std::string error;
				ASSERT_TRUE(Read(std::string(Header) + "section a\nlead " + c.word + " - . .\nform a\n", score, error))
					<< error;
				const std::vector<Step>& track = score.sections[0].tracks[0];
				ASSERT_EQ(track.size(), 4u);
				EXPECT_EQ(track[0].length, 2);
				ASSERT_EQ(track[0].frequencies.size(), c.semitones.size());
				for (std::size_t i = 0; i < c.semitones.size(); ++i)
					EXPECT_NEAR(Semitones(track[0].frequencies[i], score.root), c.semitones[i], 1e-9);
			}
		}

		TEST(SoundRecipes, AFaultyScoreSaysWhereAndWhy)
		{
			const struct
			{
				const char* text;
				const char* error;
			} cases[] = {
				{"section a\nlead 1 - . .\nlead2 1\nform a\n", "line 8: no instrument or statement lead2"},
				{"section a\nlead . - 1 .\nform a\n", "line 7: a hold '-' that follows no note"},
				{"section a\nlead 1 . . H2\nform a\n", "line 7: not a note"},
				{"section a\nlead 1 . . .\nform b\n", "line 8: no section b"},
				{"section a\nlead 1 . . .\n", "the score has no form"},
				{"instrument pad sine\nsection a\nlead 1 . . .\npad 1 .\nform a\n",
					"in section a the track pad has 2 steps, the one before it 4"},
				{"instrument bass sine adsr 0.1 0.1 2 0.1\n", "line 6: a voice's times"},
			};
			for (const auto& c : cases)
			{
				SCOPED_TRACE(c.text);
				Score score;
				std::string error;
				EXPECT_FALSE(Read(std::string(Header) + c.text, score, error));
				EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
			}
		}

		// A note held over the end of the piece sounds on at its start: the
		// loop joins without a step larger than the wave's own.
		TEST(SoundRecipes, APieceLoopsWithoutASeam)
		{
			Score score;
			std::string error;
			ASSERT_TRUE(Read("tempo 120\nbeats 4\nsteps 1\nroom 0.5 0.3\ninstrument pad saw adsr 0.01 0.1 0.8 0.5\n"
							 "section a\npad . . 1 - | . . . 5\nform a\n",
				score, error))
				<< error;
			const Buffer buffer = RenderScore(score);
			ASSERT_EQ(buffer.Frames(), std::size_t(SampleRate * 4));
			double largest = 0.0;
			for (std::size_t i = 1; i < buffer.Frames(); ++i)
				largest = std::max(largest, std::abs(buffer.left[i] - buffer.left[i - 1]));
			double start = 0.0;
			for (std::size_t i = 0; i < SampleRate / 10; ++i)
				start += buffer.left[i] * buffer.left[i];
			EXPECT_GT(std::sqrt(start / (SampleRate / 10)), 0.01);
			EXPECT_LE(std::abs(buffer.left[0] - buffer.left.back()), largest);
			EXPECT_LE(Peak(buffer), DecibelsToGain(-1.5) + 1e-9);
		}

		// An ambience the game repeats: a held noise, its release over the
		// end and the room's tail sound on at its start, so the loop joins
		// without a dip to silence or a step.
		TEST(SoundRecipes, ALoopingCueJoinsItsEndToItsStart)
		{
			std::istringstream in("sound wind.ogg 1 room 0.5 0.3 loop\n"
								  "voice noise gate 1 adsr 0.3 0.1 1 0.3 lowpass 800\n");
			std::vector<CueRecipe> recipes;
			std::string error;
			ASSERT_TRUE(ReadCueRecipes(in, recipes, error)) << error;
			ASSERT_EQ(recipes.size(), 1u);
			EXPECT_TRUE(recipes[0].loop);
			const Buffer buffer = RenderCue(recipes[0]);
			ASSERT_EQ(buffer.Frames(), std::size_t(SampleRate));
			double largest = 0.0;
			for (std::size_t i = 1; i < buffer.Frames(); ++i)
				largest = std::max(largest, std::abs(buffer.left[i] - buffer.left[i - 1]));
			EXPECT_LE(std::abs(buffer.left[0] - buffer.left.back()), largest);
			// As loud over its first and last 50 ms as over its middle.
			const auto rms = [&](std::size_t from, std::size_t count) {
				double sum = 0.0;
				for (std::size_t i = from; i < from + count; ++i)
					sum += buffer.left[i] * buffer.left[i];
				return std::sqrt(sum / double(count));
			};
			const std::size_t edge = SampleRate / 20;
			const double middle = rms(buffer.Frames() / 2 - edge / 2, edge);
			EXPECT_GT(rms(0, edge), 0.5 * middle);
			EXPECT_GT(rms(buffer.Frames() - edge, edge), 0.5 * middle);
		}

		TEST(SoundRecipes, ACueRecipeSaysWhereAndWhy)
		{
			const struct
			{
				const char* text;
				const char* error;
			} cases[] = {
				{"voice sine\n", "line 1: a voice before any sound"},
				{"sound a.mp3 0.1\nvoice sine\n", "line 1: the file must end in .wav or .ogg"},
				{"sound a.wav 0.1 peak 0\nvoice sine\n", "line 1: a sound lasts up to 30 seconds and peaks"},
				{"sound a.wav 0.1\nvoice hum\n", "line 2: a voice begins with its wave"},
				{"sound a.wav 0.1\nvoice sine lowpass q 2\n", "line 2: expected a cutoff"},
				{"sound a.wav 0.1\n", "a.wav has no voice"},
			};
			for (const auto& c : cases)
			{
				SCOPED_TRACE(c.text);
				std::istringstream in(c.text);
				std::vector<CueRecipe> recipes;
				std::string error;
				EXPECT_FALSE(ReadCueRecipes(in, recipes, error));
				EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
			}
		}

		// A cue is scaled to its peak, and a filter given once is not swept
		// to nothing by the option after it.
		TEST(SoundRecipes, ACueRendersAtItsPeak)
		{
			std::istringstream in("sound a.wav 0.2 peak -6\nvoice noise highpass 2500 lowpass 7000 gain -8\n");
			std::vector<CueRecipe> recipes;
			std::string error;
			ASSERT_TRUE(ReadCueRecipes(in, recipes, error)) << error;
			ASSERT_EQ(recipes.size(), 1u);
			EXPECT_DOUBLE_EQ(recipes[0].voices[0].voice.highPass.to, 2500.0);
			const Buffer buffer = RenderCue(recipes[0]);
			EXPECT_EQ(buffer.Frames(), std::size_t(SampleRate / 5));
			EXPECT_NEAR(Peak(buffer), DecibelsToGain(-6.0), 1e-9);
			EXPECT_EQ(buffer.left.back(), 0.0);
		}
	}
}
