/*
 * Tests the game menus as a whole: which screen, tabs, arrows and prompts each opening mode shows,
 * how tabs switch, how the options page takes over, and what closing reports. The menus are opened
 * and closed through the world's handler, so the handler's return screen and the menus' own state
 * are covered together. Between those calls the tests read the menus' members directly, and at
 * times set one to single out the rule in question. Closing keeps the current screen's number and
 * just makes the screen inactive, which several tests build on.
 */
#include "Code/Game/Menus/Screens/GameMenusFixture.h"

#include "Common/Graphics/DrawContext.h"
#include "Game/Core/GameEvents.h"
#include "Game/Menus/MenuHandler.h"
#include "Game/Menus/Screens/GameMenuScreen.h"
#include "Game/Menus/Screens/MapScreen.h"
#include "Game/Menus/Screens/SystemMenuScreen.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Menus/OptionsMenu.h"
#include "Support/RecordingTextureBatch.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <vector>

namespace vek::test
{
	namespace
	{
		using ::testing::ElementsAre;
		using ::testing::IsEmpty;

		// Counts what the menus tell it.
		class CountingScreen : public GameMenuScreen
		{
		public:
			using GameMenuScreen::GameMenuScreen;
			void OnShow() override { ++shows; }
			void OnHide() override { ++hides; }
			int shows = 0;
			int hides = 0;
		};

		// The same count over the real map screen, which the menus hold as such.
		class CountingMapScreen : public MapScreen
		{
		public:
			using MapScreen::MapScreen;
			// Neither override calls the map screen's own, so the showing is counted without doing
			// the map's work.
			void OnShow() override { ++shows; }
			void OnHide() override { ++hides; }
			int shows = 0;
			int hides = 0;
		};

		class GameMenusTest : public GameMenusFixture
		{
		protected:
			// Not the opposite of the next check: with some tabs hidden and some shown both are
			// false. Both dereference every tab button, so the layout must have them all.
			bool TabsHidden() const
			{
				return std::all_of(menus->tabButtons.begin(), menus->tabButtons.end(),
					[](const auto& button) { return button->hidden; });
			}
			bool TabsShown() const
			{
				return std::none_of(menus->tabButtons.begin(), menus->tabButtons.end(),
					[](const auto& button) { return button->hidden; });
			}
			// The prompt has to be the first entry, and an empty bar counts as having none.
			bool HasBackPrompt() const
			{
				const auto& entries = menus->indicatorBar->entries;
				return !entries.empty() && entries.front().action == "menu_cancel" && entries.front().textKey == "back";
			}
		};

		TEST_F(GameMenusTest, EveryChildIsFound)
		{
			EXPECT_NE(menus->screenArea, nullptr);
			EXPECT_NE(menus->indicatorBar, nullptr);
			EXPECT_NE(menus->previousTabIndicator, nullptr);
			EXPECT_NE(menus->nextTabIndicator, nullptr);
			EXPECT_NE(menus->toolsTabButton, nullptr);
			EXPECT_NE(menus->cogsTabButton, nullptr);
			for (const auto& button : menus->tabButtons)
				EXPECT_NE(button, nullptr);
			// The position of the first tab among the children: in the layout the screen area is
			// child 0 and the map's tab child 1.
			EXPECT_EQ(menus->firstTabIndex, 1);
			EXPECT_EQ(menus->currentScreen, GameMenus::NoScreen);
			EXPECT_FALSE(menus->IsShown());
		}

		TEST_F(GameMenusTest, EachModeShowsItsScreenTabsArrowsAndWorld)
		{
			// What each mode has to show. Both workbench modes share the tools screen and let the
			// world run; the quest map lets it run too but is the one mode without a back prompt.
			const struct Case
			{
				int mode;
				int screen;
				bool tabsShown;
				bool arrowsShown;
				bool workbenchButtonsShown;
				const char* label;
				bool worldRuns;
				bool backPrompt;
			} cases[] = {
				{GameMenus::Normal, GameMenus::Map, true, true, false, "normal", false, true},
				{GameMenus::WorkbenchTools, GameMenus::Tools, false, true, true, "workbench", true, true},
				{GameMenus::WorkbenchCogs, GameMenus::Tools, false, true, true, "workbench", true, true},
				{GameMenus::Teleporter, GameMenus::Map, false, false, false, "normal", false, true},
				{GameMenus::Gift, GameMenus::Collectibles, false, false, false, "normal", false, true},
				{GameMenus::QuestMap, GameMenus::Map, false, false, false, "normal", true, false},
			};
			// The modes run one after the other on the same menus, so anything a mode leaves
			// hidden or shown would fail the next one.
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.mode);
				// The normal mode is opened by the toggle, as a pause does it; the others by their
				// number.
				if (c.mode == GameMenus::Normal)
					Handler().ToggleGameMenus();
				else
					Handler().OpenGameMenus(c.mode);
				EXPECT_TRUE(menus->IsShown());
				EXPECT_EQ(menus->currentScreen, c.screen);
				EXPECT_TRUE(menus->GetCurrentScreen()->active);
				EXPECT_TRUE(c.tabsShown ? TabsShown() : TabsHidden());
				EXPECT_EQ(!menus->previousTabIndicator->hidden, c.arrowsShown);
				EXPECT_EQ(!menus->nextTabIndicator->hidden, c.arrowsShown);
				EXPECT_EQ(!menus->toolsTabButton->hidden, c.workbenchButtonsShown);
				EXPECT_EQ(!menus->cogsTabButton->hidden, c.workbenchButtonsShown);
				EXPECT_EQ(menus->GetAnimationName(), c.label);
				EXPECT_EQ(menus->LetsWorldRun(), c.worldRuns);
				EXPECT_EQ(HasBackPrompt(), c.backPrompt);
				Handler().ToggleGameMenus();
				// After closing, the screen is still the current one but no longer active.
				EXPECT_FALSE(menus->IsShown());
				EXPECT_FALSE(menus->GetCurrentScreen()->active);
			}
		}

		TEST_F(GameMenusTest, OpeningOnTheSameScreenShowsItOnceMore)
		{
			auto map = std::make_shared<CountingMapScreen>(*components, nullptr, *menus);
			// Put in before the first opening, so that the counts start with it.
			menus->mapScreen = map;
			Handler().ToggleGameMenus();
			EXPECT_EQ(map->shows, 1);
			Handler().ToggleGameMenus();
			EXPECT_EQ(map->hides, 1);
			Handler().OpenGameMenus(GameMenus::Teleporter);
			// The map is still the current screen from the last opening, and yet has to be shown
			// again. It was hidden when the menus closed, so this opening must not hide it a
			// second time.
			EXPECT_EQ(map->shows, 2);
			EXPECT_EQ(map->hides, 1);
		}

		TEST_F(GameMenusTest, TheReturnScreenChoosesTheScreenOfAPauseUntilItsHoldRunsOut)
		{
			// The bag's full warning, as the HUD writes it while it flashes.
			Handler().hintState = GameMenus::Inventory;
			// No update runs between this and the opening, and it is an update that falls back to
			// the map, so the hint counts even with no time left.
			Handler().hintTime = 0.0f;
			Handler().ToggleGameMenus();
			EXPECT_EQ(menus->currentScreen, GameMenus::Inventory);
			Handler().ToggleGameMenus();

			// An artifact banner of 4 s: still held after 1 s closed, gone after 5.
			Handler().hintState = GameMenus::Collectibles;
			Handler().hintTime = 4.0f;
			Step(1.0f);
			Handler().ToggleGameMenus();
			EXPECT_EQ(menus->currentScreen, GameMenus::Collectibles);
			// One second closed leaves 3 of the 4, but opening the menus uses the hold up. The
			// next update while closed then falls back to the map.
			EXPECT_FLOAT_EQ(Handler().hintTime, 0.0f);
			Handler().ToggleGameMenus();
			Step(0.1f);
			Handler().ToggleGameMenus();
			EXPECT_EQ(menus->currentScreen, GameMenus::Map);
		}

		TEST_F(GameMenusTest, TabActionsCycleOnlyInTheNormalMode)
		{
			Handler().ToggleGameMenus();
			// Drops the cue of the opening, so that the two tab changes stand alone in the list.
			sounds_->calls.clear();
			UserInput previous = Pressed({"menu_previous_tab"});
			EXPECT_TRUE(Handler().HandleInput(previous));
			// The tabs form a ring: previous from the map, the first, leads to the system screen,
			// and next leads back to the map.
			EXPECT_EQ(menus->currentScreen, GameMenus::System);
			// The tab of the current screen is moved to the end of the children, and it alone of
			// the two is toggled.
			EXPECT_EQ(menus->children.back(), menus->tabButtons[GameMenus::System]);
			EXPECT_TRUE(menus->tabButtons[GameMenus::System]->toggled);
			EXPECT_FALSE(menus->tabButtons[GameMenus::Map]->toggled);
			UserInput next = Pressed({"menu_next_tab"});
			Handler().HandleInput(next);
			EXPECT_EQ(menus->currentScreen, GameMenus::Map);
			EXPECT_EQ(menus->children.back(), menus->tabButtons[GameMenus::Map]);
			EXPECT_THAT(sounds_->Cues(), ElementsAre("menu_next", "menu_next"));

			for (int mode : {GameMenus::WorkbenchTools, GameMenus::Teleporter, GameMenus::QuestMap})
			{
				SCOPED_TRACE(mode);
				// The menus are still open from before, so each mode takes over without a close
				// between; the same action that just changed the tab must now do nothing.
				Handler().OpenGameMenus(mode);
				const int shown = menus->currentScreen;
				UserInput again = Pressed({"menu_next_tab"});
				Handler().HandleInput(again);
				EXPECT_EQ(menus->currentScreen, shown);
			}
		}

		TEST_F(GameMenusTest, ARunningTutorialKeepsTheToolsScreen)
		{
			Handler().OpenGameMenus(GameMenus::WorkbenchTools);
			// Forced to the normal mode, which allows changing tabs, so that the running tutorial
			// is the one thing left to prevent it.
			menus->openMode = GameMenus::Normal;
			tutorial->ScreenTutorial::name = "tutorial_upgrades";
			UserInput next = Pressed({"menu_next_tab"});
			Handler().HandleInput(next);
			// The tab's button is a second way to another screen besides the action, and is held
			// back as well.
			menus->tabButtons[GameMenus::Map]->onActivate();
			EXPECT_EQ(menus->currentScreen, GameMenus::Tools);
			EXPECT_TRUE(tutorial->IsRunning());
		}

		TEST_F(GameMenusTest, TheOptionsSubMenuAloneTakesInputUntilTheUpdateAfterItClosed)
		{
			// The options' screen alone, without options.
			Manager(R"(<Definition Name="menu_options" FrameCount="3">
					<Label Frame="0" Name="intro"/><Label Frame="1" Name="idle"/><Label Frame="2" Name="outro"/>
				</Definition>)",
				"FrameRate=\"10\"", "Menus/options");
			Handler().ToggleGameMenus();
			// Needs the "Menus/options" sprite set made above.
			menus->OpenOptions();
			ASSERT_NE(menus->optionsMenu, nullptr);
			EXPECT_TRUE(menus->optionsMenu->inGame);
			EXPECT_TRUE(menus->HasWorldPage());
			EXPECT_FALSE(menus->WorldPageKeepsUndimmed()) << "no video option selected";
			UserInput next = Pressed({"menu_next_tab"});
			Handler().HandleInput(next);
			EXPECT_EQ(menus->currentScreen, GameMenus::Map);
			menus->optionsMenu->PlayOutro();
			// Ten steps of 0.1 s are ample for three frames at a rate of 10; the bound keeps the
			// test from hanging if the outro never ends.
			for (int i = 0; i < 10 && !menus->closeOptions; ++i)
				Step();
			EXPECT_TRUE(menus->closeOptions);
			// The end of the outro sets the flag in one update, and the next one removes the
			// options. Until then they still hold the input.
			Step();
			EXPECT_EQ(menus->optionsMenu, nullptr);
			EXPECT_FALSE(menus->HasWorldPage());
			// The earlier call did not use the press up, so the same input now moves from the map
			// to the inventory.
			Handler().HandleInput(next);
			EXPECT_EQ(menus->currentScreen, GameMenus::Inventory);
		}

		// Remembers whether the batch it draws into was open: what goes into a
		// closed quad batch is dropped at its next Begin.
		class BatchWitness : public MenuItem
		{
		public:
			explicit BatchWitness(MenuComponents& components) : MenuItem(fpRect{0, 0, 10, 10}, components) {}
			void Draw(DrawContext& context) override
			{
				// Noted before the base class draws, so it is the state in which the item was
				// reached. A missing batch counts as closed.
				seen.push_back(context.quadBatch != nullptr && context.quadBatch->IsOpen());
				MenuItem::Draw(context);
			}
			std::vector<bool> seen;
		};

		TEST_F(GameMenusTest, TheMenusDrawIntoAnOpenBatchAndLeaveItAsTheyFoundIt)
		{
			Manager(R"(<Definition Name="menu_options" FrameCount="3">
					<Label Frame="0" Name="intro"/><Label Frame="1" Name="idle"/><Label Frame="2" Name="outro"/>
				</Definition>)",
				"FrameRate=\"10\"", "Menus/options");
			Handler().ToggleGameMenus();
			const auto screens = std::make_shared<BatchWitness>(*components);
			// A child of the menus themselves, beside the witness among the options' children
			// below, so the two tell which part was drawn.
			menus->AddChild(screens);
			menus->OpenOptions();
			ASSERT_NE(menus->optionsMenu, nullptr);
			// First among the options' children, before any scrolling panel
			// opens a pass of its own.
			const auto options = std::make_shared<BatchWitness>(*components);
			menus->optionsMenu->children.insert(menus->optionsMenu->children.begin(), options);
			// Given a closed batch the menus have to open and close it themselves; given an open
			// one they must leave it open for the caller.
			for (const bool openBefore : {false, true})
			{
				RecordingTextureBatch batch;
				if (openBefore)
					batch.Begin();
				DrawContext context;
				context.quadBatch = &batch;
				menus->Draw(context);
				EXPECT_EQ(batch.IsOpen(), openBefore);
				if (openBefore)
					batch.End();
			}
			EXPECT_EQ(options->seen, (std::vector<bool>{true, true}));

			menus->optionsMenu->PlayOutro();
			// Waits for the options to be gone and not just flagged, which takes one update more
			// than the outro.
			for (int i = 0; i < 10 && menus->optionsMenu; ++i)
				Step();
			ASSERT_EQ(menus->optionsMenu, nullptr);
			RecordingTextureBatch batch;
			DrawContext context;
			context.quadBatch = &batch;
			menus->Draw(context);
			EXPECT_FALSE(batch.IsOpen());
			// A single entry, from the last draw: while the options were open, the two draws
			// before did not reach the menus' own children.
			EXPECT_EQ(screens->seen, (std::vector<bool>{true}));
		}

		TEST_F(GameMenusTest, ClosingReportsChangedUpgradesThenAsksForASaveOnce)
		{
			// Declared before the connections, whose callbacks refer to it, so that it is
			// destroyed after them.
			std::vector<std::string> fired;
			const EventConnection upgrades =
				GameEvents::UpgradesChangedEvent.Connect([&] { fired.push_back("upgrades"); });
			const EventConnection save = GameEvents::ImportantActionEvent.Connect([&] { fired.push_back("save"); });

			Handler().ToggleGameMenus();
			Handler().ToggleGameMenus();
			EXPECT_THAT(fired, IsEmpty());

			Handler().OpenGameMenus(GameMenus::WorkbenchCogs);
			// Set by hand in place of a real upgrade change; closing has to report it and clear
			// it.
			game.collection->GetPlayerSimulator().upgradesChanged = true;
			Handler().ToggleGameMenus();
			// Opens and closes once more. With the flag cleared by the first close, this one adds
			// nothing to the list.
			Handler().ToggleGameMenus();
			Handler().ToggleGameMenus();
			EXPECT_THAT(fired, ElementsAre("upgrades", "save"));
			EXPECT_FALSE(game.collection->GetPlayerSimulator().upgradesChanged);
		}

		TEST_F(GameMenusTest, TheBackPromptTogglesTheMenus)
		{
			Handler().ToggleGameMenus();
			ASSERT_TRUE(HasBackPrompt());
			// Calls the prompt's own callback, so the closing does not come from the cancel
			// action.
			menus->indicatorBar->entries.front().onActivate();
			EXPECT_FALSE(Handler().IsOpen());
		}

		class GameMenusWithoutMapTabTest : public GameMenusTest
		{
		protected:
			// Renames the map's tab instead of removing it: the instance is still a button by its
			// prefix, but the menus no longer find it under the name they look for.
			std::string Layout() const override { return Without("button_tab_map\"", "button_tab_gone\""); }
		};

		TEST_F(GameMenusWithoutMapTabTest, TheOtherTabsStillSwitch)
		{
			// Without the map's button there is no first position, and its entry in the tab list
			// is null, so switching has to skip the null entry when it updates the buttons.
			EXPECT_EQ(menus->firstTabIndex, -1);
			EXPECT_EQ(menus->tabButtons[GameMenus::Map], nullptr);
			Handler().ToggleGameMenus();
			UserInput previous = Pressed({"menu_previous_tab"});
			Handler().HandleInput(previous);
			// The ring goes by screen and not by button, so previous from the map still reaches
			// the system screen.
			EXPECT_EQ(menus->currentScreen, GameMenus::System);
			EXPECT_EQ(menus->children.back(), menus->tabButtons[GameMenus::System]);
		}
	}
}
