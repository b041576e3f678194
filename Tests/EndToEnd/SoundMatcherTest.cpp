#include "SoundMatcher.h"

#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using namespace test;
		// The program's recording: mono at this rate.
		constexpr int Rate = 22050;
		constexpr double Pi = 3.14159265358979323846;

		std::int64_t Frame(double seconds) { return static_cast<std::int64_t>(std::lround(seconds * Rate)); }

		// A recording put together as the program's mixer would: sounds added
		// at their times, louder or softer, at a pitch, over quiet noise.
		class Mix
		{
		public:
			explicit Mix(double seconds, double noise = 0.003) : samples_(static_cast<std::size_t>(Frame(seconds)))
			{
				std::mt19937 random(7);
				std::normal_distribution<float> hiss(0.0f, float(noise));
				for (float& sample : samples_)
					sample = hiss(random);
			}

			// The sample from its frame `from` on (looping), at the time, for
			// that long, its gain rising from 0 over `fade` seconds; linear
			// interpolation at the pitch, as a mixer plays it.
			void Add(const KnownSample& sample, double at, double gain, double pitch = 1.0, double seconds = 0.0,
				double from = 0.0, double fade = 0.0)
			{
				const double step = pitch * sample.rate / Rate;
				const double length = double(sample.samples.size());
				const bool loop = seconds > 0.0;
				const std::int64_t frames = loop ? Frame(seconds) : static_cast<std::int64_t>(length / step);
				for (std::int64_t i = 0; i < frames; ++i)
				{
					const std::int64_t out = Frame(at) + i;
					if (out < 0 || out >= std::int64_t(samples_.size()))
						continue;
					double position = from * sample.rate + double(i) * step;
					if (loop)
						position = std::fmod(position, length);
					const auto index = static_cast<std::size_t>(position);
					const double share = position - double(index);
					const float next = index + 1 < sample.samples.size() ? sample.samples[index + 1]
						: loop                                           ? sample.samples[0]
																		 : 0.0f;
					const double value = sample.samples[index] * (1.0 - share) + next * share;
					const double ramp = fade > 0.0 ? std::min(1.0, double(i) / (fade * Rate)) : 1.0;
					samples_[static_cast<std::size_t>(out)] += static_cast<float>(value * gain * ramp);
				}
			}

			WaveRecording Wave() const
			{
				WaveRecording wave;
				wave.rate = Rate;
				wave.channels = 1;
				wave.samples = samples_;
				return wave;
			}

		private:
			std::vector<float> samples_;
		};

		double Seconds(const KnownSample& sample) { return double(sample.samples.size()) / sample.rate; }

		// Sounds of the kinds a designed set holds, none of them a pure tone,
		// made here at the bundle's rate of the future (44.1 kHz).
		constexpr int DesignRate = 44100;

		KnownSample Render(double seconds, const std::function<double(double)>& at)
		{
			KnownSample sample;
			sample.rate = DesignRate;
			for (std::int64_t i = 0; i < static_cast<std::int64_t>(seconds * DesignRate); ++i)
				sample.samples.push_back(static_cast<float>(at(double(i) / DesignRate)));
			return sample;
		}

		// A saw wave of the frequency, its harmonics up to 6 kHz.
		double Saw(double frequency, double t)
		{
			double value = 0.0;
			for (int k = 1; k * frequency < 6000.0; ++k)
				value += std::sin(2.0 * Pi * k * frequency * t) / k;
			return value * 0.5;
		}

		// White noise through a low-pass whose corner moves with the time.
		KnownSample FilteredNoise(double seconds, unsigned seed, const std::function<double(double)>& corner,
			const std::function<double(double)>& envelope)
		{
			std::mt19937 random(seed);
			std::uniform_real_distribution<double> white(-1.0, 1.0);
			double low = 0.0;
			double lower = 0.0;
			return Render(seconds, [&](double t) {
				const double share = 1.0 - std::exp(-2.0 * Pi * corner(t) / DesignRate);
				low += share * (white(random) - low);
				lower += share * (low - lower);
				return 2.0 * lower * envelope(t);
			});
		}

		double Decay(double t, double rate) { return std::exp(-t * rate) * std::min(1.0, t / 0.005); }

		KnownSample Chord(double root, double seconds)
		{
			return Render(seconds, [root](double t) {
				return 0.25 * (Saw(root, t) + Saw(root * 1.26, t) + Saw(root * 1.5, t)) * Decay(t, 6.0);
			});
		}

		KnownSample Chirp(double from, double to, double seconds)
		{
			return Render(seconds, [=](double t) {
				const double phase = 2.0 * Pi * (from * t + 0.5 * (to - from) * t * t / seconds);
				return 0.5 * (std::sin(phase) + 0.4 * std::sin(2.0 * phase)) * std::sin(Pi * t / seconds);
			});
		}

		KnownSample Whoosh()
		{
			return FilteredNoise(
				0.3, 3, [](double t) { return 400.0 + 9000.0 * t; }, [](double t) { return std::sin(Pi * t / 0.3); });
		}

		KnownSample Thud()
		{
			KnownSample noise = FilteredNoise(
				0.18, 5, [](double) { return 900.0; }, [](double t) { return Decay(t, 25.0); });
			for (std::size_t i = 0; i < noise.samples.size(); ++i)
			{
				const double t = double(i) / DesignRate;
				noise.samples[i] += static_cast<float>(0.6 * std::sin(2.0 * Pi * (90.0 - 80.0 * t) * t) * Decay(t, 18.0));
			}
			return noise;
		}

		// A short two-note chime, bell-like partials.
		KnownSample Chime(double first)
		{
			return Render(0.35, [first](double t) {
				const double note = t < 0.1 ? first : first * 1.335;
				const double since = t < 0.1 ? t : t - 0.1;
				return 0.3 * (std::sin(2.0 * Pi * note * t) + 0.5 * std::sin(2.0 * Pi * 2.76 * note * t)) *
					Decay(since, 12.0);
			});
		}

		// Four bars of a pad of changing chords over a kick and a hi-hat.
		KnownSample Groove()
		{
			std::mt19937 random(11);
			std::uniform_real_distribution<double> white(-1.0, 1.0);
			const double roots[] = {110.0, 146.8, 130.8, 98.0};
			return Render(4.0, [&](double t) {
				const double root = roots[static_cast<int>(t) % 4];
				const double pad = 0.12 * (Saw(root, t) + Saw(root * 1.19, t) + Saw(root * 1.5, t));
				const double beat = std::fmod(t, 0.5);
				const double kick = 0.5 * std::sin(2.0 * Pi * (60.0 + 60.0 * std::exp(-beat * 30.0)) * beat) *
					Decay(beat, 12.0);
				const double tick = std::fmod(t + 0.25, 0.5);
				const double hat = 0.08 * white(random) * Decay(tick, 60.0);
				return pad + kick + hat;
			});
		}

		// The book of the bundle the build assembles, read once.
		const SoundBook& Bundle()
		{
			static const SoundBook book = [] {
				const TempFolder save;
				std::string error;
				SoundBook read = ReadBundleSounds(VEK_BUILT_BUNDLE_DIR, save.Path(), error);
				EXPECT_EQ(error, "");
				return read;
			}();
			return book;
		}

		struct Placed
		{
			std::string name;
			double at;
			double seconds;
		};

		// Each placed sound is found where it sounds, at its time, and not in
		// the stretch just before it, which holds the one before.
		void ExpectEachFoundInItsPlaceOnly(const SoundBook& book, const WaveRecording& wave,
			const std::vector<Placed>& placed)
		{
			for (std::size_t i = 0; i < placed.size(); ++i)
			{
				const Placed& p = placed[i];
				SCOPED_TRACE(p.name);
				const SoundSearch there = book.Find(wave, Frame(p.at - 0.25), Frame(p.at + p.seconds + 0.25), p.name);
				EXPECT_EQ(there.error, "");
				EXPECT_TRUE(there.found) << "best " << there.score;
				// Each cue's threshold and its score here, to hold a run's
				// scores against when a sound of the book changes.
				std::cout << p.name << ": " << there.score << " against " << there.threshold << "\n";
				EXPECT_NEAR(wave.Seconds(there.at), p.at, 0.02);
				const double before = i > 0 ? placed[i - 1].at - 0.1 : 0.0;
				const SoundSearch earlier = book.Find(wave, Frame(before), Frame(p.at), p.name);
				EXPECT_FALSE(earlier.found) << "found at " << wave.Seconds(earlier.at) << " s, " << earlier.score;
			}
		}

		TEST(SoundMatcher, FindsDesignedSoundsOverMusicAtTheirTimeAndPitchAndNoneAbsent)
		{
			SoundBook book;
			KnownSample ranged = Chord(220.0, 0.4);
			ranged.pitchMin = 0.9f;
			ranged.pitchMax = 1.1f;
			book.AddCue("chord", ranged);
			book.AddCue("chord_up", Chord(261.6, 0.4));
			book.AddCue("whoosh", Whoosh());
			book.AddCue("chirp", Chirp(600.0, 2400.0, 0.2));
			book.AddCue("chirp_down", Chirp(2400.0, 600.0, 0.2));
			book.AddCue("thud", Thud());
			book.AddCue("chime", Chime(1200.0));
			book.AddCue("chime_low", Chime(1000.0));
			const KnownSample groove = Groove();
			book.AddMusic("groove", groove);

			Mix mix(10.0);
			mix.Add(groove, 0.0, 0.35, 1.0, 10.0);
			const struct
			{
				const char* name;
				double gain;
				double pitch;
			} played[] = {
				{"whoosh", 0.6, 1.0},
				{"chord", 0.8, 0.93},
				{"chirp", 0.4, 1.0},
				{"thud", 0.9, 1.0},
				{"chime", 0.5, 1.0},
				{"chord", 0.5, 1.08},
			};
			std::vector<Placed> placed;
			double at = 0.6;
			for (const auto& p : played)
			{
				const KnownSample& sample = *book.Sample(p.name);
				mix.Add(sample, at, p.gain, p.pitch);
				placed.push_back({p.name, at, Seconds(sample) / p.pitch});
				at += 1.3;
			}
			const WaveRecording wave = mix.Wave();
			ExpectEachFoundInItsPlaceOnly(book, wave, placed);
			for (const char* absent : {"chord_up", "chirp_down", "chime_low"})
			{
				const SoundSearch search = book.Find(wave, 0, wave.Frames(), absent);
				EXPECT_FALSE(search.found) << absent << " at " << wave.Seconds(search.at) << " s, " << search.score;
			}
			// Beyond its pitch range the chord is another sound.
			Mix beyond(1.0);
			beyond.Add(ranged, 0.3, 0.7, 1.3);
			EXPECT_FALSE(book.Find(beyond.Wave(), 0, Frame(1.0), "chord").found);
			EXPECT_TRUE(book.Find(wave, 0, wave.Frames(), "groove").found);
		}

		// A whoosh of noise spreads over the bands the music fills too: heard
		// softer than the music, it is still found by those the music leaves
		// it, and where it does not play the music is not taken for it.
		TEST(SoundMatcher, FindsABroadNoiseUnderLouderMusic)
		{
			SoundBook book;
			const KnownSample whoosh = Whoosh();
			book.AddCue("whoosh", whoosh);
			book.AddCue("chime", Chime(1200.0));
			const KnownSample groove = Groove();
			book.AddMusic("groove", groove);
			Mix mix(4.0);
			mix.Add(groove, 0.0, 0.6, 1.0, 4.0);
			mix.Add(whoosh, 2.5, 0.4);
			const WaveRecording wave = mix.Wave();
			const SoundSearch there = book.Find(wave, Frame(2.3), Frame(3.0), "whoosh");
			EXPECT_TRUE(there.found) << there.score << " against " << there.threshold;
			EXPECT_NEAR(wave.Seconds(there.at), 2.5, 0.02);
			const SoundSearch before = book.Find(wave, 0, Frame(2.4), "whoosh");
			EXPECT_FALSE(before.found) << before.score << " at " << wave.Seconds(before.at);
		}

		TEST(SoundMatcher, FindsEveryCueOfTheBundleOverItsMusicAtItsTime)
		{
			const SoundBook& book = Bundle();
			ASSERT_TRUE(book.Has("music_cave"));
			std::vector<std::string> cues;
			for (const std::string& name : book.Names())
				if (!book.IsMusic(name))
					cues.push_back(name);
			ASSERT_GT(cues.size(), 10u);
			const double gains[] = {1.0, 0.5, 0.25};
			// Each cue after the one before has ended (a fanfare lasts over a
			// second), with a gap.
			std::vector<Placed> placed;
			double at = 0.5;
			for (const std::string& name : cues)
			{
				const double seconds = Seconds(*book.Sample(name));
				placed.push_back({name, at, seconds});
				at += std::max(0.9, seconds + 0.4);
			}
			Mix mix(at + 0.5);
			// The music runs on over its seam.
			mix.Add(*book.Sample("music_cave"), 0.0, 0.4, 1.0, at + 0.5, 2.0);
			for (std::size_t i = 0; i < placed.size(); ++i)
				mix.Add(*book.Sample(placed[i].name), placed[i].at, gains[i % 3]);
			ExpectEachFoundInItsPlaceOnly(book, mix.Wave(), placed);
		}

		// The two cues of the bundle the matcher finds most alike, each
		// played alone: over music, each is found where it plays and not
		// where the other does.
		TEST(SoundMatcher, TellsApartTheTwoMostAlikeCuesOfTheBundle)
		{
			const SoundBook& book = Bundle();
			std::vector<std::string> cues;
			for (const std::string& name : book.Names())
				if (!book.IsMusic(name))
					cues.push_back(name);
			std::string first;
			std::string second;
			double closest = -1.0;
			for (const std::string& played : cues)
			{
				Mix alone(Seconds(*book.Sample(played)) + 0.6, 0.0);
				alone.Add(*book.Sample(played), 0.3, 0.5);
				const WaveRecording wave = alone.Wave();
				const std::vector<SoundSearch> searches = book.Find(wave, 0, wave.Frames(), cues);
				for (std::size_t i = 0; i < cues.size(); ++i)
					if (cues[i] != played && searches[i].error.empty() && searches[i].score > closest)
					{
						closest = searches[i].score;
						first = played;
						second = cues[i];
					}
			}
			ASSERT_FALSE(first.empty());
			std::cout << "The most alike: " << second << " in " << first << ", " << closest << "\n";
			Mix mix(3.0);
			mix.Add(*book.Sample("music_townhub"), 0.0, 0.3, 1.0, 3.0);
			mix.Add(*book.Sample(first), 0.5, 0.6);
			mix.Add(*book.Sample(second), 1.8, 0.6);
			const WaveRecording wave = mix.Wave();
			const Placed places[] = {
				{first, 0.5, Seconds(*book.Sample(first))}, {second, 1.8, Seconds(*book.Sample(second))}};
			for (const Placed& here : places)
				for (const Placed& sought : places)
				{
					SCOPED_TRACE(sought.name + " where " + here.name + " plays");
					const SoundSearch search =
						book.Find(wave, Frame(here.at - 0.2), Frame(here.at + here.seconds + 0.2), sought.name);
					EXPECT_EQ(search.found, &here == &sought) << search.score;
				}
		}

		// Each piece of the bundle's music, heard from near its end on over
		// its seam, fading in, softer and with a cue over it, is found, and
		// no other piece is.
		TEST(SoundMatcher, TellsWhichPieceOfTheBundlesMusicPlays)
		{
			const SoundBook& book = Bundle();
			std::vector<std::string> pieces;
			for (const std::string& name : book.Names())
				if (book.IsMusic(name))
					pieces.push_back(name);
			ASSERT_GT(pieces.size(), 3u);
			for (const std::string& playing : pieces)
			{
				const KnownSample& piece = *book.Sample(playing);
				Mix mix(6.0);
				mix.Add(piece, 0.0, 0.4, 1.0, 6.0, Seconds(piece) - 2.5, 1.0);
				mix.Add(*book.Sample("pickaxe_swing"), 3.0, 0.5);
				const WaveRecording wave = mix.Wave();
				// Over any four seconds of a whole pass no other piece
				// passes for it, though a tune may share a few notes with
				// another.
				Mix pass(Seconds(piece) + 4.0);
				pass.Add(piece, 0.0, 0.4, 1.0, Seconds(piece) + 4.0);
				const WaveRecording passed = pass.Wave();
				for (double at = 0.0; at < Seconds(piece); at += 2.0)
					for (const std::string& other : pieces)
						if (other != playing)
						{
							const SoundSearch search = book.Find(passed, Frame(at), Frame(at + 4.0), other);
							EXPECT_FALSE(search.found) << other << " while " << playing << " plays, at " << at << " s";
						}
				// Over the whole, and over a short while (as between a
				// cutscene and the next screen).
				for (const double seconds : {4.5, 0.6})
					for (const std::string& sought : pieces)
					{
						SCOPED_TRACE(sought + " while " + playing + " plays, over " + std::to_string(seconds) + " s");
						const SoundSearch search = book.Find(wave, Frame(1.5), Frame(1.5 + seconds), sought);
						EXPECT_EQ(search.error, "");
						EXPECT_EQ(search.found, sought == playing) << search.score;
					}
			}
		}

		// A crypt's music is a held chord that swells slowly, and a ghost's
		// wail, far louder, sounds over it again and again, each outlasting
		// the steady median: the drone is still heard between the wails,
		// the wails alone are no music, and another piece under them is not
		// taken for the drone.
		TEST(SoundMatcher, FindsAQuietDroneBetweenTheLouderWailsOverIt)
		{
			SoundBook book;
			book.AddMusic("drone", Render(8.0, [](double t) {
				const double root = t < 4.0 ? 73.4 : 65.4;
				const double swell = 0.65 + 0.35 * std::sin(2.0 * Pi * t / 8.0);
				return 0.2 * swell * (Saw(root, t) + Saw(root * 1.5, t) + Saw(root * 2.38, t));
			}));
			book.AddMusic("groove", Groove());
			const KnownSample wail = Chirp(440.0, 660.0, 0.9);
			book.AddCue("wail", wail);
			struct Case
			{
				const char* playing;
				const char* sought;
				bool found;
			};
			const Case cases[] = {
				{"drone", "drone", true},
				{"", "drone", false},
				{"groove", "drone", false},
				{"groove", "groove", true},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(std::string(c.sought) + " while " + (*c.playing ? c.playing : "no music") + " plays");
				Mix mix(7.0);
				if (*c.playing)
					mix.Add(*book.Sample(c.playing), 0.0, 0.25, 1.0, 7.0, 1.0);
				for (double at = 0.3; at < 6.5; at += 2.2)
					mix.Add(wail, at, 0.8);
				const SoundSearch search = book.Find(mix.Wave(), 0, Frame(7.0), c.sought);
				EXPECT_EQ(search.error, "");
				EXPECT_EQ(search.found, c.found) << search.score;
			}
		}

		// A music box's tune by its podium, over the hall's steady rush (no
		// piece of music, nor any cue): the tune is heard, not the drone
		// the rush sounds more like as a whole, and with the tune gone
		// neither is.
		TEST(SoundMatcher, FindsAQuietTuneOverASteadyRushLikeAnotherPiecesDrone)
		{
			SoundBook book;
			const double notes[] = {1046.5, 1318.5, 1568.0, 1318.5, 1174.7, 1568.0, 2093.0, 1760.0};
			book.AddMusic("tune", Render(4.0, [&](double t) {
				const double since = std::fmod(t, 0.5);
				const double note = notes[static_cast<int>(t / 0.5) % 8];
				return 0.4 * (std::sin(2.0 * Pi * note * t) + 0.3 * std::sin(2.0 * Pi * 3.0 * note * t)) *
					Decay(since, 5.0);
			}));
			book.AddMusic("drone", FilteredNoise(
				8.0, 21, [](double) { return 1800.0; }, [](double t) { return 0.5 + 0.1 * std::sin(Pi * t / 4.0); }));
			book.AddMusic("groove", Groove());
			const KnownSample rush = FilteredNoise(
				7.0, 22, [](double) { return 2000.0; }, [](double) { return 0.6; });
			for (const bool tune : {true, false})
			{
				SCOPED_TRACE(tune ? "the tune over the rush" : "the rush alone");
				Mix mix(7.0);
				mix.Add(rush, 0.0, 1.0);
				if (tune)
					mix.Add(*book.Sample("tune"), 0.0, 0.3, 1.0, 7.0);
				const WaveRecording wave = mix.Wave();
				for (const char* name : {"tune", "drone", "groove"})
				{
					const SoundSearch search = book.Find(wave, 0, Frame(7.0), name);
					EXPECT_EQ(search.found, tune && std::string(name) == "tune") << name << ": " << search.score;
				}
			}
		}

		// In a cave the player digs on and on, and each swing and each hit
		// is louder than the music under them: the cave's piece, faded in as
		// the level starts, is still heard, and no other piece is.
		TEST(SoundMatcher, FindsTheCavesMusicUnderTheDiggingThatGoesOnOverIt)
		{
			const SoundBook& book = Bundle();
			ASSERT_TRUE(book.Has("music_trial") && book.Has("pickaxe_swing") && book.Has("dig"));
			Mix mix(6.5);
			mix.Add(*book.Sample("music_trial"), 0.0, 0.35, 1.0, 6.5, 12.0, 1.5);
			for (double at = 0.4; at < 6.0; at += 0.45)
			{
				mix.Add(*book.Sample("pickaxe_swing"), at, 0.7);
				mix.Add(*book.Sample("dig"), at + 0.2, 0.8, 0.95);
			}
			const WaveRecording wave = mix.Wave();
			for (const std::string& name : book.Names())
				if (book.IsMusic(name))
				{
					const SoundSearch search = book.Find(wave, 0, Frame(6.0), name);
					EXPECT_EQ(search.error, "");
					EXPECT_EQ(search.found, name == "music_trial") << name << ", " << search.score;
				}
		}

		// Behind the main menu the cutscene plays its dawn beside the menus'
		// theme, at the sound volume and so far louder than the theme at the
		// music's (as the program's recording holds them), and the menu's
		// clicks over both: the theme is still heard there, and the dawn is
		// not taken for another piece.
		TEST(SoundMatcher, FindsTheMenusThemeWithTheDawnThatPlaysBesideIt)
		{
			const SoundBook& book = Bundle();
			const TempFolder save;
			const std::optional<KnownSample> dawn =
				ReadBundleSample(VEK_BUILT_BUNDLE_DIR, save.Path(), "Audio/Music/cutscene_dawn.ogg");
			ASSERT_TRUE(dawn && book.Has("menu_theme") && book.Has("menu_next"));
			Mix mix(3.0);
			mix.Add(*book.Sample("menu_theme"), 0.0, 0.3, 1.0, 3.0);
			mix.Add(*dawn, 0.25, 1.6, 1.0, 2.75, 0.0, 0.1);
			for (const double at : {1.0, 1.4, 2.1})
				mix.Add(*book.Sample("menu_next"), at, 0.6);
			const WaveRecording wave = mix.Wave();
			for (const std::string& name : book.Names())
				if (book.IsMusic(name))
				{
					const SoundSearch search = book.Find(wave, Frame(0.7), Frame(2.3), name);
					EXPECT_EQ(search.error, "");
					EXPECT_EQ(search.found, name == "menu_theme") << name << ", " << search.score;
				}
		}

		TEST(SoundMatcher, WhatCannotBeSearchedSaysWhy)
		{
			SoundBook book;
			book.AddCue("chime", Chime(1200.0));
			book.AddMusic("groove", Groove());
			WaveRecording broken;
			broken.error = "the wave file is empty";
			const WaveRecording wave = Mix(1.0).Wave();
			const struct
			{
				const WaveRecording& wave;
				double begin;
				double end;
				const char* name;
				const char* error;
			} cases[] = {
				{wave, 0.0, 1.0, "no_such_cue", "no sound of the bundle is called no_such_cue"},
				{broken, 0.0, 1.0, "chime", "the wave file is empty"},
				{wave, 0.8, 2.0, "chime", "the recording from 0.80 s to 1.00 s is shorter than the sound's 0.35 s"},
				{wave, 0.0, 0.4, "groove", "the recording from 0.00 s to 0.40 s is shorter than 0.50 s of music"},
			};
			for (const auto& c : cases)
			{
				const SoundSearch search = book.Find(c.wave, Frame(c.begin), Frame(c.end), c.name);
				EXPECT_EQ(search.error, c.error);
				EXPECT_FALSE(search.found);
			}
		}
	}
}
