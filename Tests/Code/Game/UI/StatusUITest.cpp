/*
 * Checks the status display's logic on its records alone, without a menu: Init gets no components,
 * so tests read label texts, opacities and flags from StatusUI itself. A change in money or cogs
 * goes through three steps: the game state takes the new sum, ShowMoneyChange or ShowCogsChange
 * reports the difference, and Update holds and then releases the pending amount into the counter.
 * Most timing checks stop just before or just after a boundary of the times set in SetUp, so those
 * times and the Run lengths belong together.
 */
#include "Game/UI/StatusUI.h"

#include "StatusUIFixtures.h"

#include "Common/Graphics/Viewport.h"
#include "Common/Shared/LineLookup.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/ExperienceDefinition.h"
#include "Game/Definitions/QuestDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Medializers/LetterboxVisualizer.h"
#include "Game/State/Persistent.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingSoundPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		// One frame; the Run lengths below are rounded to whole multiples of it.
		constexpr float Step = 1.0f / 60.0f;

		// Presentations held for 1 s, counted over 2 s, gain sounds at least
		// half a second apart.
		class StatusUITest : public ::testing::Test
		{
		protected:
			void SetUp() override
			{
				LoadDefinitions();
				// Constants::Current points at this object, so a test can still change the tuning
				// after Init and the display sees it.
				Constants::StatusUI& tuning = constants.statusUI;
				tuning.currencyPresentationDelay = 1.0f;
				tuning.moneyPresentationTime = 2.0f;
				tuning.cogsPresentationTime = 2.0f;
				tuning.currencyPresentationSoundMinInterval = 0.5f;
				// The cogs use this cue as well, as their test shows.
				tuning.moneyGainSound = InternString("money_gain");
				Constants::Current = &constants;
				state = std::make_unique<Persistent>();
				state->money = 500;
				state->cogs = 8;
				status.Init(&sounds, state.get(), &letterbox);
			}
			void TearDown() override { Constants::Current = nullptr; }

			// Steps for the seconds; the sound times are kept.
			void Run(float seconds)
			{
				// Rounding keeps float error from losing a step: 0.98 s is 58.8 frames and runs
				// 59, which ends at about 0.983 s, just inside the one second hold.
				for (int i = 0, steps = int(std::lround(seconds / Step)); i < steps; ++i)
				{
					status.Update(Step);
					elapsed += Step;
					// Sounds made during this update all get the time at its end, which keeps
					// soundTimes as long as the list of calls.
					while (soundTimes.size() < sounds.calls.size())
						soundTimes.push_back(elapsed);
				}
			}

			CurrencyLines lines;
			Constants constants;
			std::unique_ptr<Persistent> state;
			RecordingSoundPlayer sounds;
			LetterboxVisualizer letterbox;
			// Declared after the lines, constants, state, sounds and letterbox it uses, so it is
			// destroyed before them.
			StatusUI status;
			float elapsed = 0.0f;
			std::vector<float> soundTimes;
		};

		TEST_F(StatusUITest, AGainHoldsTheCounterThenCountsUpWithSpacedSounds)
		{
			// The silent round continues from the first one's state, so it starts at $600 and must
			// count just the same.
			for (const bool silent : {false, true})
			{
				sounds.calls.clear();
				soundTimes.clear();
				EXPECT_EQ(status.moneyLabel.text, "$" + std::to_string(state->money));
				const int32_t before = state->money;
				// The state gets the new sum before the change is reported. The counter shows the
				// money less what is pending, 600 - 100 = 500, so it does not jump.
				state->money += 100;
				status.ShowMoneyChange(100, silent);
				EXPECT_EQ(status.moneyPresentationLabel.text, "+$100");

				Run(0.98f);
				EXPECT_EQ(status.moneyLabel.text, "$" + std::to_string(before)) << silent;
				EXPECT_FLOAT_EQ(status.moneyPresentationLabel.opacity, 1.0f);
				int32_t last = status.moneyPending;
				// 130 frames are about 2.17 s. With the hold that passes the three seconds a
				// presentation takes, and stepping singly shows that the pending amount never
				// rises or overshoots zero.
				for (int i = 0; i < 130; ++i)
				{
					Run(Step);
					EXPECT_LE(status.moneyPending, last);
					EXPECT_GE(status.moneyPending, 0);
					last = status.moneyPending;
				}
				EXPECT_EQ(status.moneyPending, 0);
				EXPECT_EQ(status.moneyLabel.text, "$" + std::to_string(state->money));
				EXPECT_FLOAT_EQ(status.moneyPresentationLabel.opacity, 0.0f);

				if (silent)
					EXPECT_TRUE(sounds.calls.empty());
				else
				{
					// Two seconds of counting with half a second between sounds leave room for at
					// least three. The small allowance below is for rounding in the summed times.
					ASSERT_GE(soundTimes.size(), 3u);
					for (std::size_t i = 1; i < soundTimes.size(); ++i)
						EXPECT_GE(soundTimes[i] - soundTimes[i - 1], 0.5f - 0.001f);
					EXPECT_EQ(sounds.calls.front().cue, "money_gain");
					EXPECT_FLOAT_EQ(sounds.calls.front().volume, 1.0f);
					EXPECT_EQ(sounds.calls.front().loop, 0);
				}
			}
		}

		TEST_F(StatusUITest, ALossShowsItsSizeAndCountsDownWithoutSound)
		{
			state->money -= 100;
			status.ShowMoneyChange(-100, false);
			EXPECT_EQ(status.moneyPresentationLabel.text, "-$100");
			Run(0.98f);
			EXPECT_EQ(status.moneyLabel.text, "$500");
			// Now 119 frames or 1.98 s in, about half way through the count, so the pending loss
			// lies strictly between -100 and 0.
			Run(1.0f);
			EXPECT_LT(status.moneyPending, 0);
			EXPECT_GT(status.moneyPending, -100);
			Run(1.2f);
			EXPECT_EQ(status.moneyPending, 0);
			EXPECT_EQ(status.moneyLabel.text, "$400");
			// The loss was not reported as silent; losses simply play no gain sound.
			EXPECT_TRUE(sounds.calls.empty());

			// Nothing pending clears the presentation text.
			status.ShowMoneyChange(0, false);
			// The change is zero and so is the pending amount, which leaves no size to show.
			EXPECT_EQ(status.moneyPresentationLabel.text, "");
		}

		TEST_F(StatusUITest, GainsInARowAddUpAndStartTheHoldOver)
		{
			state->money += 100;
			status.ShowMoneyChange(100, false);
			// One second of hold and about one of counting, so part of the first gain is still
			// pending when the second arrives.
			Run(2.0f);
			const int32_t left = status.moneyPending;
			ASSERT_GT(left, 0);
			ASSERT_LT(left, 100);
			state->money += 50;
			status.ShowMoneyChange(50, false);
			EXPECT_EQ(status.moneyPending, left + 50);
			EXPECT_EQ(status.moneyPresentationLabel.text, "+$" + std::to_string(left + 50));
			// The hold has begun again, so the remainder of the first gain waits too and does not
			// go on counting.
			Run(0.98f);
			EXPECT_EQ(status.moneyPending, left + 50);
			// The joined amount again takes the full two seconds, however much of it was left
			// over.
			Run(2.1f);
			EXPECT_EQ(status.moneyPending, 0);
			EXPECT_EQ(status.moneyLabel.text, "$650");
		}

		TEST_F(StatusUITest, CogsJumpAsTheirLabelStartsToFade)
		{
			// The label shows cogs that are free: 8 owned less 3 in use is 5.
			state->upgrades.cogsInUse = 3;
			// A step of zero rewrites the labels without moving any timer.
			status.Update(0.0f);
			EXPECT_EQ(status.cogsLabel.text, "5 cogs");
			status.SetAlpha(0.5f);
			state->cogs += 2;
			status.ShowCogsChange(2);
			EXPECT_EQ(status.cogsPresentationLabel.text, "+2 cogs");
			EXPECT_FLOAT_EQ(status.cogsPresentationLabel.opacity, 0.5f);

			Run(0.98f);
			EXPECT_EQ(status.cogsLabel.text, "5 cogs");
			EXPECT_TRUE(sounds.calls.empty());
			// Three more frames pass the one second hold. The whole amount is released at once,
			// where money would count up gradually.
			Run(0.05f);
			EXPECT_EQ(status.cogsPending, 0);
			EXPECT_EQ(status.cogsLabel.text, "7 cogs");
			EXPECT_EQ(sounds.Cues(), std::vector<std::string>{"money_gain"});
			Run(1.0f);
			// After 62 + 60 frames, 2.03 s have passed and about 0.97 s of the two second fade
			// remain. That share is multiplied by the HUD opacity of 0.5.
			EXPECT_NEAR(status.cogsPresentationLabel.opacity, 0.97f / 2.0f * 0.5f, 0.01f);
			Run(1.1f);
			EXPECT_FLOAT_EQ(status.cogsPresentationLabel.opacity, 0.0f);
			EXPECT_EQ(sounds.calls.size(), 1u);

			// A loss shows its size; spending cogs rewrites the label.
			state->cogs -= 4;
			status.ShowCogsChange(-4);
			EXPECT_EQ(status.cogsPresentationLabel.text, "-4 cogs");
			// The label works out as owned less in use less pending: 6 - 5 - (-4) = 5. The loss is
			// still held back while the spending counts at once.
			state->upgrades.cogsInUse = 5;
			status.Update(0.0f);
			EXPECT_EQ(status.cogsLabel.text, "5 cogs");
		}

		TEST_F(StatusUITest, OutsideAConversationPresentationsWaitForTheCutsceneBars)
		{
			struct Case
			{
				bool letterboxMade;
				bool barsOn;
				bool conversation;
				bool advances;
			};
			// Outside a conversation time advances only with a letterbox whose bars are off; a
			// missing letterbox holds the presentation just as raised bars do.
			const Case cases[] = {
				{true, false, false, true},
				{true, true, false, false},
				{false, false, false, false},
				// During a conversation the panel shows them whatever the bars do.
				{true, true, true, true},
				{false, false, true, true},
			};
			for (const Case& c : cases)
			{
				// A new display for each case, so no pending amount or timer carries over; the
				// letterbox is shared and is set again each time.
				StatusUI fresh;
				fresh.Init(&sounds, state.get(), c.letterboxMade ? &letterbox : nullptr);
				letterbox.on = c.barsOn;
				fresh.conversationRunning = c.conversation;
				fresh.ShowMoneyChange(100, true);
				// Four seconds, longer than hold and count together, so an amount still at 100 was
				// really held.
				for (int i = 0; i < 240; ++i)
					fresh.Update(Step);
				EXPECT_EQ(fresh.moneyPending, c.advances ? 0 : 100)
					<< c.letterboxMade << c.barsOn << c.conversation;
			}
		}

		TEST_F(StatusUITest, TheCurrencyPanelsShowDuringAConversationWhileSomethingIsPresented)
		{
			using State = StatusUI::PanelState;
			// A low HUD opacity tells the two sources apart: the panel uses its own fade while it
			// is on and goes back to 0.2 when off.
			status.SetAlpha(0.2f);
			status.conversationRunning = true;
			Run(0.5f);
			EXPECT_EQ(status.GetPanelState(), State::Off);

			state->cogs += 1;
			status.ShowCogsChange(1);
			// Half the fade after a quarter of a second: fading in takes half a second.
			Run(0.25f);
			EXPECT_EQ(status.GetPanelState(), State::Showing);
			EXPECT_NEAR(status.GetPanelFade(), 0.5f, 0.05f);
			EXPECT_FLOAT_EQ(status.currencyPanelOpacity, status.GetPanelFade());
			// The presentation runs during the conversation at full opacity.
			Run(1.0f);
			EXPECT_EQ(status.cogsPending, 0);
			// 1.25 s of the three are over, so 1.75 of the two second fade remain. The HUD opacity
			// of 0.2 is not multiplied in during a conversation.
			EXPECT_NEAR(status.cogsPresentationLabel.opacity, 1.75f / 2.0f, 0.02f);
			// Held a second after the last pending amount, then faded out.
			Run(0.6f);
			// The amount was released at about 1 s, so the panel is held until about 2 s. This
			// check is at 1.85 s and the next at 2.1 s, when the fade out has begun.
			EXPECT_EQ(status.GetPanelState(), State::Showing);
			Run(0.25f);
			EXPECT_EQ(status.GetPanelState(), State::FadingOut);
			Run(0.6f);
			EXPECT_EQ(status.GetPanelState(), State::Off);
			EXPECT_FLOAT_EQ(status.currencyPanelOpacity, 0.2f);

			// The end of the conversation turns it off at once.
			status.ShowCogsChange(1);
			Run(0.5f);
			EXPECT_EQ(status.GetPanelState(), State::Showing);
			status.conversationRunning = false;
			Run(Step);
			EXPECT_EQ(status.GetPanelState(), State::Off);
			EXPECT_FLOAT_EQ(status.currencyPanelOpacity, 0.2f);
		}

		TEST_F(StatusUITest, TheHudOpacityIsHandedOnOnlyWhenItChanges)
		{
			// A marker: 1.0 is the opacity the display starts with, so that call must leave the
			// 0.7 alone.
			status.GetHealthBar().alpha = 0.7f;
			status.SetAlpha(1.0f);
			EXPECT_FLOAT_EQ(status.GetHealthBar().alpha, 0.7f);

			status.SetAlpha(0.4f);
			for (const float alpha : {status.GetHealthBar().alpha, status.GetAbilityBar().alpha,
					 status.GetWaterBar().alpha, status.GetBossBar().alpha, status.GetLightIndicator().alpha,
					 status.GetLightIndicator().barAlpha, status.GetInventoryIndicator().alpha, status.GetXPBar().alpha,
					 status.objectiveListAlpha})
				EXPECT_FLOAT_EQ(alpha, 0.4f);
			// The steam-pack gauge's factor is 0.
			EXPECT_FLOAT_EQ(status.GetDieselBar().alpha, 0.0f);
		}

		TEST_F(StatusUITest, AnOpeningGameMenuShowsTheExperienceBarRefreshed)
		{
			struct Case
			{
				int32_t experience;
				int32_t level;
				int32_t into;
				int32_t of;
				int32_t toGo;
				bool top;
			};
			// Levels begin at 0, 100 and 250. With 150 points the level is 2, 150 - 100 = 50 into
			// a span of 250 - 100 = 150, and 100 are to go. At the top level the span is given as
			// 1 of 1, so the bar is full and has no zero to divide by.
			const Case cases[] = {
				{0, 1, 0, 100, 100, false},
				{150, 2, 50, 150, 100, false},
				{249, 2, 149, 150, 1, false},
				{250, 3, 1, 1, 0, true},
				{900, 3, 1, 1, 0, true},
			};
			for (const Case& c : cases)
			{
				state->experience = c.experience;
				// No update is run in this loop, so the opening itself must fill in the record.
				status.SetGameMenuOpen(true);
				const XPBarUI& bar = status.GetXPBar();
				EXPECT_TRUE(bar.shown);
				EXPECT_EQ(bar.level, c.level) << c.experience;
				EXPECT_EQ(bar.experienceIntoLevel, c.into) << c.experience;
				EXPECT_EQ(bar.experienceForLevel, c.of) << c.experience;
				EXPECT_EQ(bar.pointsToGo, c.toGo) << c.experience;
				EXPECT_EQ(bar.maxLevel, c.top) << c.experience;
				EXPECT_EQ(bar.full, c.top) << c.experience;
				EXPECT_TRUE(status.objectiveListHidden);
				EXPECT_TRUE(status.GetDieselBar().hidden);
				status.SetGameMenuOpen(false);
				EXPECT_FALSE(bar.shown);
				EXPECT_FALSE(status.objectiveListHidden);
				EXPECT_FALSE(status.GetDieselBar().hidden);
			}

			// Only the opening refreshes; while open the update keeps it shown.
			status.SetGameMenuOpen(true);
			// The menu was opened with 900 points, at level 3. The second call finds it already
			// open, so the level must not drop to the 2 that 150 points would give.
			state->experience = 150;
			status.GetXPBar().shown = false;
			status.SetGameMenuOpen(true);
			status.Update(Step);
			EXPECT_TRUE(status.GetXPBar().shown);
			EXPECT_EQ(status.GetXPBar().level, 3);
		}

		TEST_F(StatusUITest, TheInventoryAndBossBarsGiveWayToMenusAndFights)
		{
			struct Case
			{
				bool menu;
				bool fight;
				bool inventoryHidden;
				bool bossHidden;
			};
			const Case cases[] = {
				{false, false, false, true},
				{false, true, true, false},
				{true, false, true, true},
				{true, true, true, true},
			};
			// Visible and hidden are separate flags: the boss bar counts as visible even while the
			// cases below hide it.
			EXPECT_TRUE(status.GetBossBar().visible);
			EXPECT_TRUE(status.GetLightIndicator().visible);
			for (const Case& c : cases)
			{
				status.SetGameMenuOpen(c.menu);
				status.bossFight = c.fight;
				// The fight flag is a plain field, so the hidden flags are worked out in the
				// update.
				status.Update(Step);
				EXPECT_EQ(status.GetInventoryIndicator().hidden, c.inventoryHidden) << c.menu << c.fight;
				EXPECT_EQ(status.GetBossBar().hidden, c.bossHidden) << c.menu << c.fight;
			}
		}

		TEST_F(StatusUITest, ToolSlotsFollowTheOwnedUpgradesInTableOrder)
		{
			const auto slots = [&] {
				std::vector<std::string> names;
				for (const StatusUI::ToolSlot& slot : status.toolSlots)
					names.push_back(slot.upgrade.ToStdString() + ":" + slot.icon.ToStdString());
				return names;
			};
			EXPECT_TRUE(slots().empty());
			// Entered lamp first, while the expected list has the pick first: the order comes from
			// the definition table, not from the state. Tier 0 counts as not owned.
			state->upgrades.tiers[InternString("su_lamp")] = 1;
			state->upgrades.tiers[InternString("su_pick")] = 1;
			state->upgrades.tiers[InternString("su_unowned")] = 0;
			// Writing the tiers map directly announces nothing, so new slots need this call; a
			// changed tier of an existing slot is picked up by the update.
			status.RebuildToolSlots();
			EXPECT_EQ(slots(), (std::vector<std::string>{"su_pick:pick_1", "su_lamp:lamp_1"}));

			// A new tier shows its icon at the next update; one past the last
			// shows the last.
			state->upgrades.tiers[InternString("su_pick")] = 2;
			status.SetAlpha(0.3f);
			status.Update(Step);
			EXPECT_EQ(slots(), (std::vector<std::string>{"su_pick:pick_2", "su_lamp:lamp_1"}));
			EXPECT_FLOAT_EQ(status.toolSlots.front().alpha, 0.3f);
			state->upgrades.tiers[InternString("su_lamp")] = 5;
			status.Update(Step);
			EXPECT_EQ(slots().back(), "su_lamp:lamp_1");
			// The icon is limited to the last defined tier, but the slot remembers the real tier
			// of 5.
			EXPECT_EQ(status.toolSlots.back().shownTier, 5);

			// A suppressed upgrade has no slot.
			state->upgrades.suppressed = {InternString("su_pick")};
			status.RebuildToolSlots();
			EXPECT_EQ(slots(), (std::vector<std::string>{"su_lamp:lamp_1"}));
		}

		TEST_F(StatusUITest, TheSteamPackGaugeHangsBesideThePlayer)
		{
			constants.statusUI.steampackUIOffset = {4.0f, -8.0f};
			// The gauge's position is this point plus the offset: 100 + 4 = 104 and 200 - 8 = 192.
			status.playerScreenCentre = fpVector2{100.0f, 200.0f};
			status.Update(Step);
			EXPECT_FLOAT_EQ(status.GetDieselBar().position.x, 104.0f);
			EXPECT_FLOAT_EQ(status.GetDieselBar().position.y, 192.0f);
			// Without a player the gauge stays where it was.
			status.playerScreenCentre.reset();
			status.Update(Step);
			EXPECT_FLOAT_EQ(status.GetDieselBar().position.x, 104.0f);
		}

		TEST_F(StatusUITest, ANewLanguageRewritesBothCounters)
		{
			status.Update(Step);
			lines.lines["menu_statusui_currency_money"] = "%1% Taler";
			lines.lines["menu_statusui_currency_cogs"] = "%1% Zahnräder";
			status.Update(Step);
			// The update alone keeps the old text, because the amount has not changed; the
			// language call forces the rewrite.
			EXPECT_EQ(status.moneyLabel.text, "$500");
			status.OnLanguageChanged();
			status.Update(Step);
			EXPECT_EQ(status.moneyLabel.text, "500 Taler");
			EXPECT_EQ(status.cogsLabel.text, "8 Zahnräder");
		}

		TEST_F(StatusUITest, ZeroPresentationTimesCountAtOnce)
		{
			// Replaces all of the fixture's tuning with the defaults, which have zero times and no
			// gain cue.
			constants.statusUI = Constants::StatusUI();
			state->money += 100;
			state->cogs += 1;
			status.ShowMoneyChange(100, false);
			status.ShowCogsChange(1);
			// One frame has to finish hold, count and fade together, and a presentation time of
			// zero must not spoil the opacity.
			status.Update(Step);
			EXPECT_EQ(status.moneyPending, 0);
			EXPECT_EQ(status.cogsPending, 0);
			EXPECT_FLOAT_EQ(status.moneyPresentationLabel.opacity, 0.0f);
			EXPECT_FLOAT_EQ(status.cogsPresentationLabel.opacity, 0.0f);
			EXPECT_EQ(status.moneyLabel.text, "$600");
			// A change is released even without a presentation time; no cue
			// named, no sound.
			EXPECT_TRUE(sounds.calls.empty());
		}

		TEST_F(StatusUITest, TheExperienceBarNarrowsForViewsNarrowerThanTheDesign)
		{
			// The viewports are global, so they are saved here and put back at the end for the
			// tests that follow.
			const std::vector<Viewport> saved = GetViewports();
			struct Case
			{
				int32_t width;
				int32_t height;
				float factor;
			};
			// The factor is the view's shape against the design's: (1440 / 1080) / (1920 / 1080) =
			// 0.75. Wider views are capped at 1, and a view without a size also gives 1.
			const Case cases[] = {{1920, 1080, 1.0f}, {1440, 1080, 0.75f}, {2560, 1080, 1.0f}, {0, 0, 1.0f}};
			for (const Case& c : cases)
			{
				GetViewports().assign(1, Viewport());
				// Taken after the assign, which may move the list's storage and would leave an
				// older reference dangling.
				Viewport& view = GetViewports().front();
				view.pixelWidth = c.width;
				view.pixelHeight = c.height;
				view.virtualSize = {1920.0f, 1080.0f};
				// Reset so that the narrow case's 0.75 cannot carry over into the next one.
				status.GetXPBar().widthFactor = 1.0f;
				status.OnScreenSizeChanged();
				EXPECT_FLOAT_EQ(status.GetXPBar().widthFactor, c.factor) << c.width;
			}
			GetViewports() = saved;
		}
	}
}
