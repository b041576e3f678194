#include "Game/Medializers/EnvironmentFader.h"

#include "Common/Audio/Playback/AudioDefinition.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Thread/Thread.h"
#include "Game/Definitions/Constants.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/RecordingMusicPlayer.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		constexpr float Tolerance = 1e-4f;
		using Lines = std::vector<std::string>;

		// Cross-fades of 2 s (level and override), 1 s (lamp out), 0.5 s
		// (alarm) and a fade-out of 1 s. The first deck is the front deck at
		// the start.
		class EnvironmentFaderTest : public ::testing::Test
		{
		protected:
			EnvironmentFaderTest()
			{
				constants_.music.crossFade = 2.0f;
				constants_.music.noLightCrossFade = 1.0f;
				constants_.music.alarmCrossFade = 0.5f;
				constants_.music.fadeOut = 1.0f;
				Constants::Current = &constants_;
				AudioDefinition::ResetForTests();
			}
			~EnvironmentFaderTest() override
			{
				Constants::Current = nullptr;
				AudioDefinition::ResetForTests();
			}

			// Steps of 0.25 s, which add up exactly.
			void Run(float seconds, float step = 0.25f)
			{
				for (int i = 0, n = static_cast<int>(std::lround(seconds / step)); i < n; ++i)
					fader_.Update(UpdateContext{step, 0.0});
			}
			void Step(float dt = 0.25f) { fader_.Update(UpdateContext{dt, 0.0}); }

			// The level music "lvl" through its whole fade: it plays on the
			// second deck, now the front one, and both logs are emptied.
			void StartLevel()
			{
				fader_.SetMusicCue(InternString("lvl"));
				Run(2.0f);
				ASSERT_EQ(fader_.GetFrontIndex(), 1);
				ASSERT_NEAR(second_.volume, 1.0f, Tolerance);
				first_.Take();
				second_.Take();
			}

			std::string CurrentName() const
			{
				return fader_.GetCurrent() ? fader_.GetCurrent()->name.ToStdString() : std::string("(none)");
			}

			void LoadMusicVolumes(const std::string& cues)
			{
				root_.Write("Bundle/Audio/sounds.xml", "<Sounds><MusicCues>" + cues + "</MusicCues></Sounds>");
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
				ASSERT_TRUE(AudioDefinition::Load("Audio/sounds.xml"));
			}

			Constants constants_;
			test::LogCapture log_;
			test::TempFolder root_;
			test::RecordingMusicPlayer first_;
			test::RecordingMusicPlayer second_;
			EnvironmentFader fader_{&first_, &second_};
		};

		TEST_F(EnvironmentFaderTest, LevelMusicFadesInOnTheBackDeckWhichThenLeads)
		{
			fader_.SetMusicCue(InternString("lvl"));
			Step();
			EXPECT_EQ(second_.Take(), (Lines{"load lvl", "play 1 0"}));
			EXPECT_NEAR(second_.volume, 0.125f, Tolerance);  // 0.25 s of 2
			EXPECT_TRUE(first_.Take().empty());
			Run(1.75f);
			EXPECT_EQ(fader_.GetFrontIndex(), 1);
			EXPECT_NEAR(second_.volume, 1.0f, Tolerance);
			EXPECT_FALSE(fader_.GetPrevious());
		}

		// The alarm fades in over 0.5 s and leaves the level music running
		// under it. Switched off before the fader's first update after that,
		// the level music comes back where it was; switched off later it had
		// been stopped and starts again from its beginning.
		TEST_F(EnvironmentFaderTest, AlarmOffResumesOrRestartsTheLevelMusic)
		{
			struct Case
			{
				int updatesAfterFade;
				Lines levelDeck;
			};
			const Case cases[] = {
				{0, {}},
				{1, {"stop 1", "load lvl", "play 1 0"}},
			};
			for (const Case& c : cases)
			{
				test::RecordingMusicPlayer first;
				test::RecordingMusicPlayer second;
				EnvironmentFader fader(&first, &second);
				const auto run = [&](int steps) {
					for (int i = 0; i < steps; ++i)
						fader.Update(UpdateContext{0.25f, 0.0});
				};
				fader.SetMusicCue(InternString("lvl"));
				fader.SetAlarmCue(InternString("alarm"));
				run(8);
				fader.SetAlarm(true);
				run(2);
				ASSERT_EQ(first.loaded, "alarm");
				ASSERT_EQ(fader.GetFrontIndex(), 0);
				second.Take();
				run(c.updatesAfterFade);
				fader.SetAlarm(false);
				run(1);
				EXPECT_EQ(second.Take(), c.levelDeck) << c.updatesAfterFade;
				EXPECT_EQ(fader.GetCurrent()->name.ToStdString(), "lvl");
				run(8);
				EXPECT_EQ(fader.GetFrontIndex(), 1) << c.updatesAfterFade;
				EXPECT_NEAR(second.volume, 1.0f, Tolerance);
				EXPECT_FALSE(first.playing) << c.updatesAfterFade;
			}
		}

		TEST_F(EnvironmentFaderTest, OverrideWithoutFadeCutsARunningFade)
		{
			fader_.SetMusicCue(InternString("lvl"));
			Run(0.5f);
			first_.Take();
			second_.Take();
			fader_.SetPendingEnvironment(InternString("boss"), true, 0.0f, false);
			Step();
			// Both decks go quiet first ...
			EXPECT_EQ(first_.Take(), (Lines{"stop 1"}));
			EXPECT_EQ(second_.Take(), (Lines{"stop 1"}));
			EXPECT_FALSE(fader_.GetCurrent());
			// ... then the override starts on the front deck at full volume.
			Step();
			EXPECT_EQ(second_.Take(), (Lines{"load boss", "play 1 0"}));
			EXPECT_NEAR(second_.volume, 1.0f, Tolerance);
			EXPECT_EQ(CurrentName(), "boss");
			EXPECT_EQ(fader_.GetCurrent()->fadeTime, 0.0f);
		}

		TEST_F(EnvironmentFaderTest, PlayOnceOverrideEndsAndSelectionResumes)
		{
			StartLevel();
			fader_.SetPendingEnvironment(InternString("jingle"), false, 0.5f, false);
			Step();
			EXPECT_EQ(first_.Take(), (Lines{"load jingle", "play 0 0"}));
			Run(0.5f);
			EXPECT_EQ(CurrentName(), "jingle");
			first_.playing = false;  // the piece ends
			Step();
			EXPECT_EQ(CurrentName(), "(none)");
			Step();
			EXPECT_EQ(CurrentName(), "lvl");
			EXPECT_EQ(second_.Take(), (Lines{"stop 1", "load lvl", "play 1 0"}));
		}

		// The skip waits for a fade of something other than the override: here
		// the alarm, which wins over it.
		TEST_F(EnvironmentFaderTest, SkippedFadeEndsAlmostAtOnce)
		{
			StartLevel();
			fader_.SetAlarmCue(InternString("alarm"));
			fader_.SetPendingEnvironment(InternString("boss"), true, 2.0f, true);
			fader_.SetAlarm(true);
			Step(0.2f);
			EXPECT_EQ(CurrentName(), "alarm");
			EXPECT_EQ(fader_.GetFrontIndex(), 0);
			EXPECT_NEAR(first_.volume, 1.0f, Tolerance);
		}

		// A faint zone starts as faint as it is; a strong one fades in over the
		// fade-out time. The front deck keeps the rest.
		TEST_F(EnvironmentFaderTest, ZoneMusicStartsOnTheBackDeckByItsWeight)
		{
			struct Case
			{
				float weight;
				const char* play;
			};
			for (const Case& c : {Case{0.05f, "play 1 0"}, Case{0.5f, "play 1 1"}})
			{
				test::RecordingMusicPlayer first;
				test::RecordingMusicPlayer second;
				EnvironmentFader fader(&first, &second);
				fader.SetMusicCue(InternString("lvl"));
				for (int i = 0; i < 8; ++i)
					fader.Update(UpdateContext{0.25f, 0.0});
				first.Take();
				fader.SetZone(7, InternString("cave"), c.weight);
				fader.Update(UpdateContext{0.25f, 0.0});
				EXPECT_EQ(first.Take(), (Lines{"load cave", c.play})) << c.weight;
				EXPECT_NEAR(first.volume, c.weight, Tolerance);
				EXPECT_NEAR(second.volume, 1.0f - c.weight, Tolerance);
			}
		}

		TEST_F(EnvironmentFaderTest, StrongestZoneWinsAndTheFrontDeckKeepsTheRest)
		{
			StartLevel();
			fader_.SetZone(1, InternString("near"), 0.3f);
			fader_.SetZone(2, InternString("far"), 0.6f);
			Step();
			EXPECT_EQ(first_.loaded, "far");
			EXPECT_NEAR(first_.volume, 0.6f, Tolerance);
			EXPECT_NEAR(second_.volume, 0.4f, Tolerance);
			// A new weight of the same zone only changes the blend.
			fader_.SetZone(2, InternString("far"), 0.2f);
			fader_.SetZone(1, InternString("near"), -1.0f);
			first_.Take();
			Step();
			EXPECT_TRUE(first_.Take().empty());
			EXPECT_NEAR(first_.volume, 0.2f, Tolerance);
		}

		TEST_F(EnvironmentFaderTest, WithdrawnZoneFadesOutOverTheFadeOutTime)
		{
			StartLevel();
			fader_.SetZone(7, InternString("cave"), 0.5f);
			Step();
			fader_.SetZone(7, InternString("cave"), 0.0f);
			Step(0.5f);
			EXPECT_NEAR(first_.volume, 0.25f, Tolerance);
			EXPECT_NEAR(second_.volume, 0.75f, Tolerance);
			first_.Take();
			Step(0.5f);
			EXPECT_EQ(first_.Take(), (Lines{"stop 0"}));
			EXPECT_FALSE(fader_.GetZoneMusic());
		}

		// Without a fade-out time the zone stops at once, also in a step of 0,
		// instead of dividing by the time.
		TEST_F(EnvironmentFaderTest, WithdrawnZoneWithoutFadeOutTimeStopsAtOnce)
		{
			StartLevel();
			constants_.music.fadeOut = 0.0f;
			fader_.SetZone(7, InternString("cave"), 0.5f);
			Step();
			fader_.SetZone(7, InternString("cave"), -1.0f);
			first_.Take();
			Step(0.0f);
			EXPECT_EQ(first_.Take(), (Lines{"stop 0"}));
			EXPECT_FALSE(fader_.GetZoneMusic());
			EXPECT_FALSE(std::isnan(second_.volume));
			EXPECT_NEAR(second_.volume, 0.5f, Tolerance);
		}

		TEST_F(EnvironmentFaderTest, SilentStopsTheMusicUnlessItHasAVolumeOfItsOwn)
		{
			fader_.SetMusicCue(InternString("silent"));
			Step();
			EXPECT_EQ(second_.Take(), (Lines{"stop 1"}));

			LoadMusicVolumes(R"(<M Name="silent" Volume="0.5"/>)");
			test::RecordingMusicPlayer first;
			test::RecordingMusicPlayer second;
			EnvironmentFader fader(&first, &second);
			fader.SetMusicCue(InternString("silent"));
			fader.Update(UpdateContext{0.25f, 0.0});
			EXPECT_EQ(second.Take(), (Lines{"load silent", "play 1 0"}));
			EXPECT_EQ(fader.GetCurrent()->volume, 0.5f);
		}

		TEST_F(EnvironmentFaderTest, ResetIgnoresZonesAndConditionsUntilTheNextLevelMusic)
		{
			StartLevel();
			fader_.SetAlarmCue(InternString("alarm"));
			fader_.Reset();
			fader_.SetZone(7, InternString("cave"), 0.5f);
			fader_.SetAlarm(true);
			Step();
			EXPECT_TRUE(first_.Take().empty());
			EXPECT_EQ(CurrentName(), "lvl");

			fader_.SetMusicCue(InternString("lvl"));
			EXPECT_FALSE(fader_.resetMark);
			fader_.SetZone(7, InternString("cave"), 0.5f);
			Step();
			EXPECT_EQ(first_.Take(), (Lines{"load cave", "play 1 1"}));
		}

		TEST_F(EnvironmentFaderTest, PauseGivesAFadeOutOfSilenceThenSelectsAgain)
		{
			StartLevel();
			fader_.SetZone(7, InternString("cave"), 0.5f);
			Step();
			first_.Take();
			fader_.SetPaused(true);
			fader_.SetPaused(false);
			EXPECT_EQ(second_.Take(), (Lines{"stop 1"}));
			EXPECT_EQ(first_.Take(), (Lines{"stop 1", "stop 1"}));
			EXPECT_FALSE(fader_.GetZoneMusic());
			Step(0.5f);
			Step(0.5f);
			EXPECT_FALSE(fader_.GetCurrent());
			Step();
			EXPECT_EQ(CurrentName(), "lvl");
			EXPECT_EQ(first_.Take(), (Lines{"load lvl", "play 1 0"}));
		}

		// The lamp going out during the level music's fade-in and coming back
		// before the lamp-out music has faded in: both decks go quiet and the
		// level music starts afresh.
		TEST_F(EnvironmentFaderTest, LampBackOnDuringItsFadeStartsOver)
		{
			StartLevel();
			fader_.SetNoLightCue(InternString("dark"));
			fader_.SetNoLight(true);
			Step();
			EXPECT_EQ(first_.Take(), (Lines{"load dark", "play 1 0"}));
			fader_.SetNoLight(false);
			Step();
			EXPECT_FALSE(fader_.GetCurrent());
			EXPECT_EQ(first_.Take(), (Lines{"stop 1"}));
			EXPECT_EQ(second_.Take(), (Lines{"stop 1"}));
			Step();
			EXPECT_EQ(CurrentName(), "lvl");
		}

		TEST_F(EnvironmentFaderTest, WithoutDecksTheChoiceIsKeptAndNothingPlays)
		{
			EnvironmentFader fader;
			fader.SetMusicCue(InternString("lvl"));
			fader.SetZone(3, InternString("cave"), 0.5f);
			for (int i = 0; i < 12; ++i)
				fader.Update(UpdateContext{0.25f, 0.0});
			EXPECT_EQ(fader.GetCurrent()->name.ToStdString(), "lvl");
			EXPECT_EQ(fader.GetZoneMusic()->name.ToStdString(), "cave");
		}

		TEST_F(EnvironmentFaderTest, DestroyedOnTheMainThreadItStopsBothDecks)
		{
			Thread::Init();
			{
				test::RecordingMusicPlayer first;
				test::RecordingMusicPlayer second;
				{
					EnvironmentFader fader(&first, &second);
					first.volume = 0.3f;
				}
				EXPECT_EQ(first.Take(), (Lines{"stop 0"}));
				EXPECT_EQ(second.Take(), (Lines{"stop 0"}));
				EXPECT_EQ(first.volume, 1.0f);
			}
		}
	}
}
