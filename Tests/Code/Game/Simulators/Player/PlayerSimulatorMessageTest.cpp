/*
 * Runs timed message presentations through a PlayerSimulator and checks what reaches the screen,
 * the banner and the sound player. Start picks a definition by name, then each
 * UpdateZevivavMessage call moves the clock by a fixed step, and the recording handlers keep the
 * requests made on the way. With flashing on, messageState goes 1, 2, 3 and back to 0; with it
 * off, a presentation begins at 2. The definitions are loaded into a shared table once, while the
 * world, settings and recorders are new for each test. DisableFlashing has to come before Start,
 * because the choice already shows in the state that Start leaves behind.
 */
#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Game/Definitions/ZevivavMessageDefinition.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"
#include "Support/RecordingSoundPlayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// The presentations the tests run. "pm_quick" blinks with a negative
		// limit, so that every held blink is let go at its next decision;
		// "pm_images" with a limit above any noise and no forced hold, so that
		// every decision shows the next image.
		const char* const Messages = R"(<ZevivavMessageDefinitions>
			<ZevivavMessage Name="pm_quick">
				<BlinkDuration>1</BlinkDuration><BlinkFadeTime>0.25</BlinkFadeTime>
				<BlinkSpeed Min="1" Max="1"/><BlinkLimit Min="-1" Max="-1" Increase="0"/>
				<BlinkForceSwitchTime Start="0.5" End="0.5"/>
				<BlinkSound>pm_blink</BlinkSound><MessageAmbientSound>pm_hum</MessageAmbientSound>
				<MessageCharacterDisplaySound>pm_tick</MessageCharacterDisplaySound>
				<Messages><Message Text="hi" Delay="0" DisplayTime="0.25" Duration="0.25"/></Messages>
				<FadeOut Delay="0.75" Duration="0.5"/>
				<Images><Image>pm_a</Image><Image>pm_b</Image></Images>
			</ZevivavMessage>
			<ZevivavMessage Name="pm_images">
				<BlinkDuration>10</BlinkDuration><BlinkFadeTime>0.25</BlinkFadeTime>
				<BlinkLimit Min="2" Max="2" Increase="0"/>
				<Messages><Message Text="x" Delay="0" DisplayTime="1" Duration="1"/></Messages>
				<Images><Image>pm_0</Image><Image>pm_1</Image><Image>pm_2</Image></Images>
			</ZevivavMessage>
			<ZevivavMessage Name="pm_typed">
				<MessageCharacterDisplaySound>pm_tick</MessageCharacterDisplaySound>
				<MessageAmbientSound>pm_hum</MessageAmbientSound>
				<Messages>
					<Message Text="abcdefghijklmnopqrst" Delay="0.5" DisplayTime="2" Duration="1"/>
					<Message Text="aébc" Delay="0" DisplayTime="2" Duration="1"/>
				</Messages>
				<FadeOut Delay="0.75" Duration="0.5"/>
			</ZevivavMessage>
			<ZevivavMessage Name="pm_cursor">
				<Messages><Message Text="x" Delay="0" DisplayTime="0.25" Duration="5" CursorBlinkSpeed="0.5"/></Messages>
			</ZevivavMessage>
			<ZevivavMessage Name="pm_black">
				<Messages><Message Text="x" Delay="0" DisplayTime="0.25" Duration="0.25"/></Messages>
				<RemainBlack>true</RemainBlack>
			</ZevivavMessage>
			<ZevivavMessage Name="pm_empty">
				<BlinkDuration>1</BlinkDuration><BlinkFadeTime>0.25</BlinkFadeTime>
				<BlinkLimit Min="-1" Max="-1" Increase="0"/>
				<BlinkForceSwitchTime Start="0.5" End="0.5"/>
				<FadeOut Delay="0" Duration="0.5"/>
			</ZevivavMessage>
		</ZevivavMessageDefinitions>)";

		// Installs the recorders in the world's HUD and system components and then drives player_
		// directly, so a test controls each time step itself.
		class PlayerMessageTest : public test::SimulatorTestWorld
		{
		protected:
			PlayerMessageTest()
			{
				// The definition table is a singleton that outlives a fixture, so the
				// function-local static loads it for the first test and the later ones reuse it.
				// The cast to void keeps the otherwise unread variable from causing a warning.
				static const bool loaded = [] {
					EXPECT_EQ(test::LoadTableFromText(DefinitionTable<ZevivavMessageDefinition>::Instance(), Messages),
						std::vector<std::string>{});
					return true;
				}();
				(void)loaded;
				// The global instance points at a member of this fixture, so the destructor has to
				// reset it before the member goes away.
				SettingsHandler::SetInstance(&settings_);
				// Registered as false, so a test runs with flashing unless it calls
				// DisableFlashing.
				settings_.Register("Game.DisableFlashing", "", Variant(false), SettingsHandler::Temporary,
					SettingsHandler::Internal);
				World().hud.screenFadeHandler = fades_;
				World().hud.bannerHandler = banners_;
				World().systemComponents.soundPlayer = sounds_;
				// A player entity with health is needed by the remain-black test, which reads the
				// invulnerable time from its health component.
				Entity& player = Spawn({{HealthComponent::ComponentTypeIndex, std::make_shared<HealthComponentDefinition>()},
					{PlayerComponent::ComponentTypeIndex, nullptr}});
				Level().playerId = player.id;
			}
			~PlayerMessageTest() override
			{
				World().systemComponents.soundPlayer.reset();
				SettingsHandler::SetInstance(nullptr);
			}

			void DisableFlashing() { settings_.Set("Game.DisableFlashing", Variant(true)); }
			void Start(const char* name) { player_.StartZevivavMessage(InternString(name)); }
			// Steps until the presentation is over (at most the limit).
			std::vector<int32_t> RunToTheEnd(float dt, int limit = 400)
			{
				// Seeded with the state that Start left, after which a state is added just when it
				// differs from the last one. Updates giving 1, 1, 2, 2, 3, 0 are therefore listed
				// as 1, 2, 3, 0. If the limit runs out first, the list does not end in 0 and the
				// comparison fails.
				std::vector<int32_t> states{player_.messageState};
				for (int i = 0; i < limit && player_.messageState != 0; ++i)
				{
					player_.UpdateZevivavMessage(dt);
					if (player_.messageState != states.back())
						states.push_back(player_.messageState);
				}
				return states;
			}
			// Gives an empty string when no banner has been shown yet, so the result can be
			// compared without a check.
			std::string LastBanner() const { return banners_->banners.empty() ? "" : banners_->banners.back().text; }
			int Played(const std::string& cue) const
			{
				int count = 0;
				for (const auto& call : sounds_->calls)
					count += call.cue == cue ? 1 : 0;
				return count;
			}

			SettingsHandler settings_;
			std::shared_ptr<test::RecordingScreenFadeHandler> fades_ = std::make_shared<test::RecordingScreenFadeHandler>();
			std::shared_ptr<test::RecordingBannerHandler> banners_ = std::make_shared<test::RecordingBannerHandler>();
			std::shared_ptr<test::RecordingSoundPlayer> sounds_ = std::make_shared<test::RecordingSoundPlayer>();
			// Declared last and built before the constructor body runs, so the simulator exists
			// before the settings instance and the recorders are installed.
			PlayerSimulator player_{Collection(), World()};
		};

		TEST_F(PlayerMessageTest, WithFlashingItBlinksTypesAndFadesBack)
		{
			Start("pm_quick");
			// State 3 is passed only with flashing on; the same definition without flashing goes
			// from 2 straight to 0.
			EXPECT_EQ(RunToTheEnd(0.05f), (std::vector<int32_t>{1, 2, 3, 0}));
			// The images blinked; the last request is the final fade to black
			// over the first image, which expires by itself.
			ASSERT_FALSE(fades_->requests.empty());
			const auto& last = fades_->requests.back();
			EXPECT_EQ(last.image, "pm_a");
			EXPECT_EQ(last.fade.mode, ScreenFade::FadeToColor);
			EXPECT_TRUE(last.autoRemove);
			EXPECT_GT(sounds_->stopAllCount, 0);
			EXPECT_GT(Played("pm_blink"), 1);
			// Exactly one start of the hum: it spans the whole presentation and is not started
			// again on a change of state.
			EXPECT_EQ(Played("pm_hum"), 1);
			EXPECT_EQ(World().environmentFader.ambienceLevel, 1.0f);
			EXPECT_EQ(banners_->hidden, std::vector<std::string>{"banner_zevivav_message"});
		}

		TEST_F(PlayerMessageTest, WithoutFlashingNoImageShowsAndTheEndFadesFromBlackAfterTheDelay)
		{
			DisableFlashing();
			Start("pm_quick");
			EXPECT_EQ(player_.messageState, 2);
			// Has to be an assertion, because the following lines index the first request.
			ASSERT_EQ(fades_->requests.size(), 1u);
			// Kept so that the removal at the end can be matched with this very fade.
			const int32_t held = fades_->requests[0].id;
			EXPECT_NE(held, 0);
			EXPECT_EQ(fades_->requests[0].fade.mode, ScreenFade::FadeToColor);
			// A fade of zero length that does not remove itself: the screen is black at once and
			// stays so until the simulator removes the fade by its id.
			EXPECT_EQ(fades_->requests[0].fade.duration, 0.0f);
			EXPECT_FALSE(fades_->requests[0].autoRemove);
			EXPECT_EQ(Played("pm_hum"), 1);
			EXPECT_EQ(sounds_->calls[0].loop, 1);

			EXPECT_EQ(RunToTheEnd(0.05f), (std::vector<int32_t>{2, 0}));
			for (const auto& request : fades_->requests)
				EXPECT_TRUE(request.image.empty());
			EXPECT_EQ(fades_->removed, std::vector<int32_t>{held});
			const auto& last = fades_->requests.back();
			// The closing fade takes its length and delay from the FadeOut element of pm_quick,
			// 0.5 and 0.75.
			EXPECT_EQ(last.fade.mode, ScreenFade::FadeFromColor);
			EXPECT_EQ(last.fade.duration, 0.5f);
			EXPECT_EQ(last.delay, 0.75f);
			EXPECT_TRUE(last.autoRemove);
			// The ambient loop stopped with the messages.
			EXPECT_EQ(sounds_->stopped, std::vector<int32_t>{1});
		}

		TEST_F(PlayerMessageTest, ConsecutiveBlinksShowTheImagesInTurn)
		{
			Start("pm_images");
			// 16 updates of 0.25 s make 4 s, well inside the BlinkDuration of 10, so the blinking
			// is not over when the images are collected.
			for (int i = 0; i < 16; ++i)
				player_.UpdateZevivavMessage(0.25f);
			std::vector<std::string> images;
			for (const auto& request : fades_->requests)
				if (!request.image.empty())
					images.push_back(request.image);
			// With fewer than four images, the resize below would pad the list with empty strings
			// instead of cutting it. The fourth entry is the one that shows the wrap from pm_2
			// back to pm_0.
			ASSERT_GE(images.size(), 4u);
			images.resize(4);
			EXPECT_EQ(images, (std::vector<std::string>{"pm_0", "pm_1", "pm_2", "pm_0"}));
			// Each blink lets go of the one before.
			EXPECT_GE(fades_->removed.size(), 3u);
		}

		TEST_F(PlayerMessageTest, CharactersAppearOverTheDisplayTimeCountedByCodePoints)
		{
			DisableFlashing();
			Start("pm_typed");
			struct Case
			{
				// Seconds since Start, not since the previous case. The presentation is never
				// restarted, so the cases have to be in ascending order.
				float time;
				const char* text;
			};
			// The first message waits 0.5 s and then types 20 characters in 2 s, which is 10 a
			// second: at 1.5 s ten are visible, at 2.5 s all twenty. It stays for 1 s more, so the
			// second message begins at 3.5 s and its text is appended to the first.
			const Case cases[] = {
				{0.5f, "message_pre"},
				{1.5f, "message_preabcdefghij"},
				{2.5f, "message_preabcdefghijklmnopqrst"},
				// The next message: its first second gives two of its four
				// characters, é being one of them.
				{4.5f, "message_preabcdefghijklmnopqrsta\xC3\xA9"},
				{5.5f, "message_preabcdefghijklmnopqrstaébc"},
			};
			// Steps of 0.25 are exact in binary, so the sum lands precisely on the case times and
			// no rounding adds or drops an update.
			float time = 0.0f;
			for (const Case& c : cases)
			{
				while (time < c.time)
				{
					player_.UpdateZevivavMessage(0.25f);
					time += 0.25f;
				}
				EXPECT_EQ(LastBanner(), c.text) << "at " << c.time;
			}
		}

		TEST_F(PlayerMessageTest, TheCharacterSoundPlaysOnlyOnUpdatesThatAddCharacters)
		{
			DisableFlashing();
			Start("pm_typed");
			// 1/60 s steps: several updates add nothing between two characters.
			// The message's first update shows the empty line.
			std::string before = "message_pre";
			int ticks = 0;
			int growing = 0;
			// 200 updates are about 3.33 s. That covers the delay and the typing of the first
			// message, up to 2.5 s, and ends before the second one starts at 3.5 s.
			for (int i = 0; i < 200; ++i)
			{
				const int ticksBefore = Played("pm_tick");
				player_.UpdateZevivavMessage(1.0f / 60.0f);
				const bool grew = LastBanner().size() > before.size();
				// Checked on each update and not just in total, so a sound that comes one update
				// early or late fails too.
				EXPECT_EQ(Played("pm_tick") - ticksBefore, grew ? 1 : 0) << "update " << i;
				ticks += Played("pm_tick") - ticksBefore;
				growing += grew ? 1 : 0;
				before = LastBanner();
			}
			EXPECT_EQ(ticks, growing);
			// At 10 characters a second and 60 updates a second, a character arrives about every
			// sixth update. The 20 characters should give about 20 sounds, far from one per
			// update.
			EXPECT_GT(ticks, 10);
			EXPECT_LT(ticks, 100);
		}

		TEST_F(PlayerMessageTest, TheCursorBlinksWithItsSpeed)
		{
			DisableFlashing();
			Start("pm_cursor");
			// The cursor changes every 0.5 s and starts hidden. The updates at 0.5 and 0.75 s fall
			// in the second half-second and show it, those at 1.0 and 1.25 s fall in the third and
			// hide it.
			const bool expected[] = {false, true, true, false, false, true, true, false, false, true};
			for (int i = 0; i < 10; ++i)
			{
				player_.UpdateZevivavMessage(0.25f);
				const std::string text = LastBanner();
				// "message_post" has 12 characters. The size test must come first, since for a
				// shorter text the unsigned subtraction would wrap and compare would throw.
				const bool on = text.size() >= 12 && text.compare(text.size() - 12, 12, "message_post") == 0;
				EXPECT_EQ(on, expected[i]) << "at " << 0.25f * float(i + 1);
			}
		}

		TEST_F(PlayerMessageTest, RemainingBlackPausesTheFaderAndShieldsThePlayer)
		{
			DisableFlashing();
			Start("pm_black");
			EXPECT_EQ(RunToTheEnd(0.25f), (std::vector<int32_t>{2, 0}));
			EXPECT_TRUE(game_.calls.Contains("fader paused"));
			EXPECT_FLOAT_EQ(Level().GetPlayerComponent()->health->invulnerableTime, 1.0f);
			// The black screen is left standing.
			EXPECT_TRUE(fades_->removed.empty());
			// The simulator gives up its id for the fade even though the fade itself was not
			// removed.
			EXPECT_EQ(player_.messageFadeId, 0);
		}

		TEST_F(PlayerMessageTest, EmptyListsBlinkPlainBlackAndEndAtOnceWithAWarningEach)
		{
			// Has to exist before Start, because both warnings are already expected right after
			// it.
			test::LogCapture log;
			Start("pm_empty");
			EXPECT_EQ(log.CountContaining("has no messages"), 1u);
			EXPECT_EQ(log.CountContaining("has no images"), 1u);
			EXPECT_EQ(RunToTheEnd(0.05f), (std::vector<int32_t>{1, 2, 3, 0}));
			// Without at least one request the loop below would pass without checking anything.
			EXPECT_FALSE(fades_->requests.empty());
			for (const auto& request : fades_->requests)
				EXPECT_TRUE(request.image.empty());
			EXPECT_TRUE(banners_->banners.empty());
		}

		TEST_F(PlayerMessageTest, ARestartLetsGoOfTheRunningFadeAndVoice)
		{
			DisableFlashing();
			Start("pm_typed");
			const int32_t held = fades_->requests.back().id;
			// Moves messageTime off zero, so that the zero after the restart proves a reset. 0.25
			// s is still inside the 0.5 s delay, so no character sound has been played.
			player_.UpdateZevivavMessage(0.25f);
			Start("pm_typed");
			EXPECT_EQ(fades_->removed, std::vector<int32_t>{held});
			EXPECT_EQ(sounds_->stopped, std::vector<int32_t>{1});
			EXPECT_EQ(player_.messageState, 2);
			EXPECT_EQ(player_.messageIndex, 0);
			EXPECT_EQ(player_.messageTime, 0.0f);
		}

		TEST_F(PlayerMessageTest, AMissingDefinitionRunsWithTheDefaultRecord)
		{
			test::LogCapture log;
			DisableFlashing();
			Start("pm_nowhere");
			EXPECT_TRUE(log.Contains("'pm_nowhere' not found."));
			// The default record must also come to an end by itself: the helper gives up after 400
			// updates, 100 s here, and would leave a state other than 0.
			RunToTheEnd(0.25f);
			EXPECT_EQ(player_.messageState, 0);
		}
	}
}
