/*
 * Drives a MusicPlayer by hand against a recording driver and checks the commands, opened pieces
 * and gains it sends. Each test calls the player, advances time with Step, and then reads what the
 * driver collected. Fades, settings changes and focus events are thus tested with exact step
 * lengths and no real clock. The fixture installs its own settings and event objects as the global
 * instances, and takes them out again afterwards.
 */
#include "Common/Audio/Playback/MusicPlayer.h"

#include "Common/Definitions/FrameworkConstants.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/System/SystemEvents.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"
#include "Support/RecordingMusicDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using Commands = std::vector<std::int32_t>;

		// The record "default" allows the focus pause; the program's table is
		// loaded once per process, before the test's own log capture.
		bool LoadConstantsOnce()
		{
			// The static local runs the loader on first use alone, however many fixtures are
			// built. Returning a bool lets a member initialiser trigger it.
			static const bool loaded = [] {
				test::LoadTableFromText(DefinitionTable<FrameworkConstants>::Instance(),
					R"(<FrameworkConstants><Settings Name="default"><AllowLostFocusPause>true</AllowLostFocusPause>
					</Settings></FrameworkConstants>)");
				return true;
			}();
			return loaded;
		}

		class MusicPlayerTest : public ::testing::Test
		{
		protected:
			void SetUp() override
			{
				settings_.Register("MusicVolume", "", Variant(1.0f), SettingsHandler::Temporary, SettingsHandler::Internal);
				settings_.Register("Game.LostFocusPause", "", Variant(true), SettingsHandler::Temporary,
					SettingsHandler::Internal);
				// Both global instances are in place before Initialize, so the player attaches to
				// this fixture's objects and not to ones left by another test.
				SettingsHandler::SetInstance(&settings_);
				SystemEvents::SetInstance(&events_);
				player_->Initialize();
			}

			void TearDown() override
			{
				// This runs before the members are destroyed, so the global pointers never refer
				// to dead fixture objects.
				SystemEvents::SetInstance(nullptr);
				SettingsHandler::SetInstance(nullptr);
			}

			// A playing the player started, with the log and the driver's
			// record cleared after it.
			void PlayA()
			{
				// With a fade of 0 the piece starts inside the call, so no Step is needed before
				// the records are cleared.
				player_->Switch("A", 1, 0.0f);
				Clear();
			}

			void Clear()
			{
				log_.Sink().Clear();
				driver_->opened.clear();
				driver_->commands.clear();
				driver_->gains.clear();
			}

			void Step(float seconds, int steps = 1)
			{
				// Several short updates are not the same as one long one: a fade that ends in one
				// update can start work which the next update continues.
				for (int i = 0; i < steps; ++i)
					player_->Update(seconds);
			}

			// The declaration order matters. The constants load before log_ begins capturing, and
			// player_, being last, is destroyed while the settings, events and driver still exist.
			bool constants_ = LoadConstantsOnce();
			test::LogCapture log_;
			SettingsHandler settings_;
			SystemEvents events_;
			std::shared_ptr<test::RecordingMusicDriver> driver_ = std::make_shared<test::RecordingMusicDriver>();
			std::shared_ptr<MusicPlayer> player_ = std::make_shared<MusicPlayer>(driver_);
		};
	}

	TEST_F(MusicPlayerTest, SwitchToThePlayingPieceSendsNothing)
	{
		PlayA();
		// Neither a fade time nor its absence makes the player restart or fade a piece that is
		// already playing.
		player_->Switch("A", 1, 2.0f);
		player_->Switch("A", 1, 0.0f);
		EXPECT_TRUE(driver_->opened.empty());
		EXPECT_TRUE(driver_->commands.empty());
		EXPECT_TRUE(driver_->gains.empty());
	}

	TEST_F(MusicPlayerTest, SwitchFadesOutThenStartsTheNextPieceAndFadesItIn)
	{
		PlayA();
		player_->Switch("B", 1, 2.0f);
		EXPECT_EQ(player_->GetQueuedMusic(), "B");
		Step(0.5f);
		// Full gain is 0.35 with the setting and the volume at 1. After 0.5 s of a 2 s fade, 1 -
		// 0.5 / 2 = 0.75 of it is left.
		EXPECT_NEAR(driver_->LastGain(), 0.35f * 0.75f, 1e-6f);
		Step(1.0f);
		EXPECT_NEAR(driver_->LastGain(), 0.35f * 0.25f, 1e-6f);
		// B is opened only when A has faded out, so up to here it is just a queued name.
		EXPECT_TRUE(driver_->opened.empty());

		log_.Sink().Clear();
		// This step brings the total to 2 s. In that one update A is stopped, B is loaded and
		// started, and B's fade-in already advances by 0.5 / 2 = 0.25.
		Step(0.5f);
		EXPECT_EQ(log_.Sink().Lines(), (std::vector<std::string>{"INFO: Stopping music: A\n",
			"INFO: Loading music: B\n", "INFO: Playing music: B\n"}));
		EXPECT_EQ(driver_->opened, (std::vector<std::string>{"B"}));
		EXPECT_EQ(driver_->commands, (Commands{MusicCommand_Stop, MusicCommand_PlayLooping}));
		// B rises over the same 2 s, counted from the step in which A ended.
		EXPECT_NEAR(driver_->LastGain(), 0.35f * 0.25f, 1e-6f);
		Step(1.0f);
		EXPECT_NEAR(driver_->LastGain(), 0.35f * 0.75f, 1e-6f);
		Step(0.5f);
		EXPECT_NEAR(driver_->LastGain(), 0.35f, 1e-6f);
	}

	TEST_F(MusicPlayerTest, SwitchingBackDuringAFadeOutReversesIt)
	{
		PlayA();
		player_->Switch("B", 1, 2.0f);
		Step(0.5f);
		player_->Switch("A", 1, 2.0f);
		EXPECT_EQ(player_->GetQueuedMusic(), "");
		// The reversal starts from the current gain, so there is no jump when the direction
		// changes.
		EXPECT_NEAR(driver_->LastGain(), 0.35f * 0.75f, 1e-6f);
		// The way back uses the same rate: 0.25 / 2 adds 0.125 to 0.75, giving 0.875, and another
		// 0.25 s reaches full gain.
		Step(0.25f);
		EXPECT_NEAR(driver_->LastGain(), 0.35f * 0.875f, 1e-6f);
		Step(0.25f);
		EXPECT_NEAR(driver_->LastGain(), 0.35f, 1e-6f);
		// Four more seconds go past the end of the old fade, which shows that no stop or start of
		// B is still pending.
		Step(2.0f, 2);
		EXPECT_TRUE(driver_->opened.empty());
		EXPECT_TRUE(driver_->commands.empty());
	}

	TEST_F(MusicPlayerTest, SwitchWithoutAFadeStartsTheNextPieceAtOnceEvenDuringAFadeOut)
	{
		PlayA();
		player_->Switch("B", 1, 0.0f);
		EXPECT_EQ(driver_->opened, (std::vector<std::string>{"B"}));
		EXPECT_EQ(driver_->commands, (Commands{MusicCommand_Stop, MusicCommand_PlayLooping}));
		EXPECT_NEAR(driver_->LastGain(), 0.35f, 1e-6f);

		// Leaves B a quarter of the way through its fade-out with C queued, so the next call has
		// both a running fade and a queued piece to replace.
		player_->Switch("C", 0, 2.0f);
		Step(0.5f);
		Clear();
		// C is dropped without ever being opened. The loop argument 0 selects PlayOnce, where 1
		// selected PlayLooping for B.
		player_->Switch("D", 0, 0.0f);
		EXPECT_EQ(driver_->opened, (std::vector<std::string>{"D"}));
		EXPECT_EQ(driver_->commands, (Commands{MusicCommand_Stop, MusicCommand_PlayOnce}));
		EXPECT_EQ(player_->GetQueuedMusic(), "");
		// The fade-out that was running does not end D later.
		Step(1.0f, 3);
		EXPECT_EQ(driver_->commands, (Commands{MusicCommand_Stop, MusicCommand_PlayOnce}));
		EXPECT_NEAR(driver_->LastGain(), 0.35f, 1e-6f);
	}

	TEST_F(MusicPlayerTest, StopAtOnceDropsTheQueuedPieceAndTheTimerStopsAgainLater)
	{
		PlayA();
		player_->Switch("B", 1, 2.0f);
		// Stop sends its command at once but leaves the 2 s fade timer from the Switch running.
		// When that runs out, the update sends a second Stop, and with the queue empty nothing
		// follows it.
		player_->Stop(0.0f);
		EXPECT_EQ(driver_->commands, (Commands{MusicCommand_Stop}));
		EXPECT_EQ(player_->GetQueuedMusic(), "");
		Step(1.0f, 2);
		EXPECT_EQ(driver_->commands, (Commands{MusicCommand_Stop, MusicCommand_Stop}));
		EXPECT_TRUE(driver_->opened.empty());
	}

	TEST_F(MusicPlayerTest, GainCombinesTheSettingTheVolumeAndAbsolute)
	{
		struct Case
		{
			float setting;
			float volume;
			bool absolute;
			float gain;
		};
		// Normally the gain is 0.35 * setting * volume, so 0.5 and 0.5 give 0.35 * 0.25. An
		// absolute volume bypasses both the base gain and the setting, which is why a setting of 0
		// still yields 1.
		const Case cases[] = {
			{1.0f, 1.0f, false, 0.35f},
			{0.5f, 0.5f, false, 0.35f * 0.25f},
			{0.5f, 0.8f, true, 0.8f},
			{0.0f, 1.0f, true, 1.0f},
		};
		for (const Case& c : cases)
		{
			settings_.Set("MusicVolume", Variant(c.setting));
			player_->SetVolume(c.volume, c.absolute);
			Step(0.1f);
			EXPECT_NEAR(driver_->LastGain(), c.gain, 1e-6f) << c.setting << " " << c.volume << " " << c.absolute;
		}
		EXPECT_EQ(driver_->modes, (std::vector<bool>{false, true, true}));
	}

	TEST_F(MusicPlayerTest, FocusLossMutesOnlyWhenTheSettingAllowsIt)
	{
		PlayA();
		settings_.Set("Game.LostFocusPause", Variant(false));
		// The driver is told about the focus loss whatever the setting says; the setting decides
		// only whether the gain drops.
		events_.focusLost.Fire();
		Step(0.1f);
		EXPECT_EQ(driver_->commands, (Commands{MusicCommand_FocusLost}));
		EXPECT_NEAR(driver_->LastGain(), 0.35f, 1e-6f);

		settings_.Set("Game.LostFocusPause", Variant(true));
		// A second loss without a gain between them is sent again, so the record ends with two
		// FocusLost commands before the one FocusRegained.
		events_.focusLost.Fire();
		Step(0.1f);
		EXPECT_EQ(driver_->LastGain(), 0.0f);
		events_.focusGained.Fire();
		Step(0.1f);
		EXPECT_EQ(driver_->commands, (Commands{MusicCommand_FocusLost, MusicCommand_FocusLost, MusicCommand_FocusRegained}));
		EXPECT_NEAR(driver_->LastGain(), 0.35f, 1e-6f);
	}

	TEST_F(MusicPlayerTest, PauseAndResumeKeepTheLoopMode)
	{
		// Starts A with loop argument 0. Resuming then has to send PlayOnce, as PlayLooping would
		// turn a single playing into an endless one.
		player_->Switch("A", 0, 0.0f);
		Clear();
		player_->SetPaused(true);
		player_->SetPaused(false);
		EXPECT_EQ(driver_->commands, (Commands{MusicCommand_Pause, MusicCommand_PlayOnce}));
	}

	TEST_F(MusicPlayerTest, ListenersDieWithThePlayer)
	{
		// The fixture holds the only reference it made, so this destroys the player while the
		// settings and events live on. A listener left behind would run on a dead object at the
		// next two calls.
		player_.reset();
		settings_.Set("MusicVolume", Variant(0.5f));
		events_.focusLost.Fire();
		EXPECT_TRUE(driver_->commands.empty());
		// Checks that the event's own list is empty, and not merely that the driver heard nothing.
		EXPECT_EQ(events_.focusLost.NodeCount(), 0u);
	}
}
