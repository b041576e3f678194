/*
 * Checks the system screen's five commands: which are offered, which are frozen, what their popups
 * ask and what each answer does. The menus are opened on the screen, a command is run through its
 * button or the screen's handler, and the answer is given on the popup itself. Effects are read
 * from the persistent state, the fired game events and the recorded calls. The world has to be set
 * up before the menus open, since the commands are built from it.
 */
#include "Code/Game/Menus/Screens/GameMenusFixture.h"

#include "Game/Core/GameEvents.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Menus/MenuHandler.h"
#include "Game/Menus/Screens/SystemMenuScreen.h"
#include "Game/Snapshot.h"
#include "Game/State/Persistent.h"

#include <gmock/gmock.h>

#include <vector>

namespace vek::test
{
	namespace
	{
		using ::testing::ElementsAre;

		class SystemMenuScreenTest : public GameMenusFixture
		{
		protected:
			void SetUp() override
			{
				GameMenusFixture::SetUp();
				// Each line is a key, a tab and its text. The numbered marks are filled in by the
				// screen, so the tests can compare whole sentences.
				UseLines(
					"menu_system_selfdestruct\tSelf-destruct\n"
					"popup_selfdestruct_title\tBoom\n"
					"popup_selfdestruct_text\tNo checkpoint\n"
					"popup_selfdestruct_checkpoint_text\tTo checkpoint\n"
					"popup_town_portal_title\tPortal\n"
					"popup_town_portal_text\tGo home?\n"
					"popup_town_portal_disabled_title\tPortal disabled\n"
					"popup_town_portal_disabled_text\tNot now\n"
					"popup_difficulty_title\tDifficulty\n"
					"popup_difficulty_change_text\tNow %1%\n"
					"difficulty_normal\tNormal\n"
					"difficulty_easy\tEasy\n"
					"popup_exittomenu_title\tExit\n"
					"popup_exittomenu_text\t%1% min %2% s\n");
			}

			// The menus opened on the system screen.
			SystemMenuScreen& Show()
			{
				Handler().hintState = GameMenus::System;
				Handler().ToggleGameMenus();
				return *menus->systemScreen;
			}
			// The index is the place in the list: 2 is self-destruct, 3 the town portal and 4 the
			// exit.
			Button& Command(std::size_t index) { return *menus->systemScreen->buttonList->buttons.at(index); }
			std::vector<std::string> Keys()
			{
				std::vector<std::string> keys;
				for (const auto& button : menus->systemScreen->buttonList->buttons)
					keys.push_back(button->textKey);
				return keys;
			}
			// Needs at least one popup, and the newest must be a BasicPopup, because the cast
			// isn't checked.
			BasicPopup& LastPopup()
			{
				return static_cast<BasicPopup&>(*GetPopups().back());
			}
			// The result has to be in place before the popup closes, because closing is what hands
			// it to the screen.
			static void Answer(BasicPopup& popup, int32_t answer)
			{
				popup.result = answer;
				popup.Close();
			}
			Persistent& State() { return *game.world->persistent; }
		};

		// A stored checkpoint changes both the command's key and the question's text, while the
		// title stays the same.
		TEST_F(SystemMenuScreenTest, TheSelfDestructCommandAndQuestionFollowTheCheckpoint)
		{
			const struct
			{
				bool checkpoint;
				const char* key;
				const char* text;
			} cases[] = {
				{false, "menu_system_selfdestruct", "No checkpoint"},
				{true, "menu_system_selfdestruct_checkpoint", "To checkpoint"},
			};
			for (const auto& c : cases)
			{
				SCOPED_TRACE(c.key);
				// An empty snapshot is enough: what counts is whether there is one.
				game.world->checkpointSnapshot = c.checkpoint ? std::make_shared<Snapshot>() : nullptr;
				Show();
				EXPECT_THAT(Keys(), ElementsAre("menu_system_options", "menu_system_difficulty", c.key,
										"menu_system_town_portal", "menu_system_exit"));
				Command(2).onActivate();
				EXPECT_EQ(LastPopup().title, "Boom");
				EXPECT_EQ(LastPopup().text, c.text);
				GetPopups().clear();
				// Closed so that the next case's Show opens the menus again and builds the
				// commands anew.
				Handler().ToggleGameMenus();
			}
		}

		// Frozen but selectable: the player can't run the command, yet moving onto it still
		// explains what it is.
		TEST_F(SystemMenuScreenTest, ASafeZoneDisablesSelfDestructButLeavesItSelectableWithItsDescription)
		{
			LevelDefinition safe;
			safe.isSafeZone = true;
			game.world->levelState.currentLevel = &safe;
			SystemMenuScreen& screen = Show();
			EXPECT_TRUE(Command(2).frozen);
			EXPECT_TRUE(Command(2).selectableWhileFrozen);
			Command(2).onSelect();
			EXPECT_EQ(screen.descHeaderLabel->textKey, "menu_system_selfdestruct");
			EXPECT_EQ(screen.descriptionLabel->textKey, "menu_system_selfdestruct_desc");
			// The level is local to this test, so the world must not keep pointing at it.
			game.world->levelState.currentLevel = nullptr;
		}

		TEST_F(SystemMenuScreenTest, TheTownPortalNeedsItsUpgradeAndAPassingTest)
		{
			Show();
			EXPECT_TRUE(Command(3).frozen);
			EXPECT_TRUE(Command(3).selectableWhileFrozen);
			// The upgrade is looked at when the screen is shown, so the menus are closed and
			// opened again after it is granted.
			Handler().ToggleGameMenus();

			State().upgrades.tiers[InternString("backpack.town_portal")] = 1;
			Show();
			EXPECT_FALSE(Command(3).frozen);
			// No player stands in the test level, so the portal test fails.
			menus->systemScreen->OnTownPortal();
			// One popup with a single button is the notice that the portal is disabled, not the
			// question whether to go.
			ASSERT_EQ(GetPopups().size(), 1u);
			EXPECT_EQ(LastPopup().title, "Portal disabled");
			EXPECT_EQ(LastPopup().buttonLabels.size(), 1u);
		}

		// Answer 0 means yes and 1 means no. The level's state has to be stored before the change
		// is requested, so both events go into one list that shows their order.
		TEST_F(SystemMenuScreenTest, TheTownPortalAnswerStoresTheLevelThenRevivesAtHome)
		{
			State().restartLevel = InternString("tg_twin");
			std::vector<std::string> fired;
			const EventConnection store = GameEvents::StoreLevelStateEvent.Connect([&] { fired.push_back("store"); });
			const EventConnection change = GameEvents::ChangeLevelRequestEvent.Connect(
				[&](const GameEvents::ChangeLevelRequestParameters& p) {
					fired.push_back("change " + p.level.ToStdString() + " '" + p.entity.ToStdString() + "' " +
						std::to_string(p.delayLoadingScreen) + " " + std::to_string(p.reason));
				});
			SystemMenuScreen& screen = Show();
			screen.OnTownPortalAnswer(1);
			EXPECT_TRUE(fired.empty());
			screen.OnTownPortalAnswer(0);
			EXPECT_THAT(fired, ElementsAre("store", "change tg_twin '' 0 2"));
		}

		// Answer 0 is normal and 1 is easy. The popup starts on the difficulty in force and gives
		// that same answer on back, so leaving it changes nothing; -1 stands for no answer at all.
		TEST_F(SystemMenuScreenTest, DifficultyOpensOnTheCurrentAnswerAndOnlyAnAnswerChangesIt)
		{
			const struct
			{
				bool easy;
				int32_t answer;
				bool easyAfter;
			} cases[] = {
				{true, -1, true},   // closed without an answer
				{true, 1, true},    // cancel answers the current one
				{true, 0, false},
				{false, -1, false},
				{false, 1, true},
			};
			SystemMenuScreen& screen = Show();
			for (const auto& c : cases)
			{
				SCOPED_TRACE(testing::Message() << c.easy << " " << c.answer);
				State().header.easyMode = c.easy;
				screen.OnDifficulty();
				BasicPopup& popup = LastPopup();
				EXPECT_EQ(popup.text, c.easy ? "Now Easy" : "Now Normal");
				EXPECT_EQ(popup.focusIndex, c.easy ? 1 : 0);
				EXPECT_EQ(popup.backResult, c.easy ? 1 : 0);
				Answer(popup, c.answer);
				EXPECT_EQ(State().header.easyMode, c.easyAfter);
				GetPopups().clear();
			}
		}

		TEST_F(SystemMenuScreenTest, ExitAsksWithTheMinutesAndSecondsAndOnlyYesQuits)
		{
			int quits = 0;
			const EventConnection quit = GameEvents::QuitToMenuEvent.Connect([&] { ++quits; });
			// Cut to 125 whole seconds, this is 2 minutes and 5 seconds; rounding up would show 6.
			State().timeInLevel = 125.9f;
			SystemMenuScreen& screen = Show();
			Command(4).onActivate();
			EXPECT_EQ(LastPopup().text, "2 min 5 s");
			Answer(LastPopup(), 1);
			EXPECT_EQ(quits, 0);
			Command(4).onActivate();
			Answer(LastPopup(), 0);
			EXPECT_EQ(quits, 1);
			EXPECT_EQ(screen.connections.size(), 2u);
		}

		// The keys reach the list through the menu handler and the game menus,
		// past the hidden information panel.
		TEST_F(SystemMenuScreenTest, TheKeysMoveToTheExitAndAskThere)
		{
			Show();
			// The list stacks its buttons when drawn; nothing draws here.
			menus->systemScreen->buttonList->LayoutButtons();
			// Four presses lead from the first command to the fifth, the exit.
			for (int i = 0; i < 4; ++i)
			{
				UserInput down = Pressed({"menu_down"});
				EXPECT_TRUE(Handler().HandleInput(down));
			}
			EXPECT_TRUE(Command(4).selected);
			UserInput accept = Pressed({"menu_accept"});
			EXPECT_TRUE(Handler().HandleInput(accept));
			ASSERT_EQ(GetPopups().size(), 1u);
			EXPECT_EQ(LastPopup().title, "Exit");
		}

		// The player counts as their own killer, so the event carries the player's id, 77. Health
		// is set to 0 through the game's calls, and the other answer must cause no death.
		TEST_F(SystemMenuScreenTest, SelfDestructYesEmptiesTheHealthAndFiresOneDeath)
		{
			game.world->levelState.playerId = 77;
			std::vector<GameEvents::PlayerCauseOfDeath> deaths;
			const EventConnection died = GameEvents::PlayerDiedEvent.Connect(
				[&](const GameEvents::PlayerCauseOfDeath& cause) { deaths.push_back(cause); });
			SystemMenuScreen& screen = Show();
			screen.OnSelfDestructAnswer(1);
			EXPECT_TRUE(deaths.empty());
			screen.OnSelfDestructAnswer(0);
			ASSERT_EQ(deaths.size(), 1u);
			EXPECT_EQ(deaths[0].cause, 1);
			EXPECT_EQ(deaths[0].killer, 77u);
			EXPECT_TRUE(game.calls.Contains("set health"));
			EXPECT_FLOAT_EQ(game.calls.ValueOf("set health"), 0.0f);
		}

		// Renames the description label in the layout so the screen can't find it. The closing
		// quote in the search text limits the match to names that end there.
		class SystemMenuScreenWithoutDescriptionTest : public SystemMenuScreenTest
		{
		protected:
			std::string Layout() const override { return Without("label_description\"", "label_elsewhere\""); }
		};

		// Without its own label the screen leaves descriptions to the menus' shared information
		// panel, which then has to be visible.
		TEST_F(SystemMenuScreenWithoutDescriptionTest, EveryDescriptionShowsTodoInTheInformationPanel)
		{
			Show();
			EXPECT_FALSE(menus->secondaryMenu->hidden);
			EXPECT_EQ(menus->informationLabel->GetDisplayText(), "TODO");
		}
	}
}
