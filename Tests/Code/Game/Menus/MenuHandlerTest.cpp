/*
 * Drives the menu handler with recording doubles in place of the menus and the tutorial, so that a
 * test sees what the handler decides and not what a screen does. Each test opens the menus by
 * toggle or by mode, feeds input or time steps, and compares the recorded calls and sound cues in
 * order. The doubles' flags are set between these steps to play a screen that takes the input or a
 * map that refuses or asks to close. The handler shares ownership of both doubles, while the tests
 * reach them through plain pointers.
 */
#include "Game/Menus/MenuHandler.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/Input/InputHandler.h"
#include "Common/Input/UserInput.h"
#include "Common/System/SystemComponents.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Game/Menus/GameMenus.h"
#include "Game/Menus/ScreenTutorial.h"
#include "Support/RecordingLogSink.h"
#include "Support/RecordingSoundPlayer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using ::testing::ElementsAre;
		using ::testing::IsEmpty;

		// Records the handler's calls; answers the map's close check and
		// request and whether the open menus take the input as told.
		class RecordingMenus : public GameMenus
		{
		public:
			// The mode goes in as its number, so opening the teleporter is recorded as "open 3".
			void Open(int mode) override { calls.push_back("open " + std::to_string(mode)); }
			void Close() override { calls.push_back("close"); }
			void Update(UpdateContext&) override { calls.push_back("update"); }
			// Not recorded, so that the call lists hold openings, closings and updates alone.
			bool HandleInput(UserInput&) override { return takesInput; }
			bool MapRefusesClose() const override { return refusesClose; }
			// Taking the request also clears it: one request can close the menus once, not again
			// at every later update.
			bool TakeMapCloseRequest() override { return std::exchange(closeRequest, false); }

			std::vector<std::string> calls;
			bool takesInput = false;
			bool refusesClose = false;
			bool closeRequest = false;
		};

		class RecordingTutorial : public ScreenTutorial
		{
		public:
			void Update(UpdateContext&) override { ++updates; }
			int updates = 0;
		};

		class MenuHandlerTest : public ::testing::Test
		{
		protected:
			MenuHandlerTest()
			{
				SystemComponents system;
				system.soundPlayer = sounds;
				components = std::make_unique<MenuComponents>(system, MenuSounds{});
				auto madeMenus = std::make_shared<RecordingMenus>();
				auto madeTutorial = std::make_shared<RecordingTutorial>();
				// The shared pointers made here end with the constructor; afterwards the plain
				// ones rely on the handler keeping its share.
				menus = madeMenus.get();
				tutorial = madeTutorial.get();
				handler.Init(*components, madeMenus, madeTutorial);
			}

			static UserInput Pressed(const char* action)
			{
				UserInput input;
				// The action is added if the input lacks it, and the flag is or-ed in so that its
				// other flags stay.
				InputHandler::FindOrAddAction(input, action).flags |= ActionPressed;
				return input;
			}

			void Step(float seconds)
			{
				UpdateContext context;
				context.timeStep = seconds;
				handler.Update(context);
			}

			std::shared_ptr<test::RecordingSoundPlayer> sounds = std::make_shared<test::RecordingSoundPlayer>();
			std::unique_ptr<MenuComponents> components;
			MenuHandler handler;
			RecordingMenus* menus = nullptr;
			RecordingTutorial* tutorial = nullptr;
		};

		TEST_F(MenuHandlerTest, PauseOpensWithSoundAndPauseOrUnusedCancelClosesClearingActions)
		{
			// Both rounds use the same handler, so the second also shows that the menus open again
			// after a close; the records are cleared for it.
			for (const char* closer : {"menu_pause", "menu_cancel"})
			{
				SCOPED_TRACE(closer);
				menus->calls.clear();
				sounds->calls.clear();
				handler.ToggleGameMenus();
				EXPECT_TRUE(handler.IsOpen());

				UserInput input = Pressed(closer);
				// A second, unrelated press shows that closing clears the whole input and not just
				// the action that closed.
				InputHandler::FindOrAddAction(input, "move_left").flags |= ActionPressed;
				EXPECT_FALSE(handler.HandleInput(input));
				EXPECT_FALSE(handler.IsOpen());
				EXPECT_TRUE(InputHandler::NoActionPressed(input));
				EXPECT_THAT(menus->calls, ElementsAre("open 0", "close"));
				EXPECT_THAT(sounds->Cues(), ElementsAre("menu_open", "menu_close"));
			}
		}

		TEST_F(MenuHandlerTest, OpenMenusSwallowInputAndLeaveWhatAScreenUsed)
		{
			UserInput idle;
			// Closed menus let the input pass; open ones report it as taken even when nothing is
			// pressed.
			EXPECT_FALSE(handler.HandleInput(idle));
			handler.ToggleGameMenus();
			EXPECT_TRUE(handler.HandleInput(idle));

			// With a screen using the input, the same cancel that would otherwise close leaves the
			// menus open.
			menus->takesInput = true;
			UserInput cancel = Pressed("menu_cancel");
			EXPECT_TRUE(handler.HandleInput(cancel));
			EXPECT_TRUE(handler.IsOpen());
		}

		TEST_F(MenuHandlerTest, ModeOpeningsPlayNothingAndSwitchOpenMenusWithoutClosing)
		{
			handler.OpenGameMenus(GameMenus::WorkbenchTools);
			handler.OpenGameMenus(GameMenus::QuestMap);
			EXPECT_TRUE(handler.IsOpen());
			// No "close" stands between the two openings: the second mode replaces the first
			// directly.
			EXPECT_THAT(menus->calls, ElementsAre("open 1", "open 4"));
			EXPECT_THAT(sounds->Cues(), IsEmpty());

			UserInput pause = Pressed("menu_pause");
			handler.HandleInput(pause);
			EXPECT_FALSE(handler.IsOpen());
			EXPECT_THAT(sounds->Cues(), ElementsAre("menu_close"));
		}

		TEST_F(MenuHandlerTest, TheMapsRefusalKeepsTheMenusOpenAndSilent)
		{
			handler.OpenGameMenus(GameMenus::Teleporter);
			// The refusal has to hold on both ways out, the pause action and the direct close.
			menus->refusesClose = true;
			UserInput pause = Pressed("menu_pause");
			EXPECT_TRUE(handler.HandleInput(pause));
			handler.CloseActiveMenu();
			EXPECT_TRUE(handler.IsOpen());
			EXPECT_THAT(sounds->Cues(), IsEmpty());
		}

		TEST_F(MenuHandlerTest, DeathClosesOpenMenusAndNothingWhenClosed)
		{
			handler.CloseActiveMenu();
			EXPECT_THAT(menus->calls, IsEmpty());
			handler.ToggleGameMenus();
			handler.CloseActiveMenu();
			EXPECT_FALSE(handler.IsOpen());
			EXPECT_THAT(menus->calls, ElementsAre("open 0", "close"));
		}

		TEST_F(MenuHandlerTest, TheMapsCloseRequestClosesAtTheNextUpdate)
		{
			handler.OpenGameMenus(GameMenus::Teleporter);
			Step(0.1f);
			EXPECT_TRUE(handler.IsOpen());
			menus->closeRequest = true;
			Step(0.1f);
			EXPECT_FALSE(handler.IsOpen());
			// The menus are updated before their request is taken, so the closing step still
			// records its "update" first, and the tutorial gets both updates too.
			EXPECT_THAT(menus->calls, ElementsAre("open 3", "update", "update", "close"));
			EXPECT_EQ(tutorial->updates, 2);
		}

		TEST_F(MenuHandlerTest, TheReturnScreenHoldsOnlyWhileClosedThenFallsBackToTheMap)
		{
			handler.hintState = GameMenus::Collectibles;
			handler.hintTime = 1.0f;
			handler.OpenGameMenus(GameMenus::WorkbenchCogs);
			// Five seconds with the menus open leave the hold of 1 s untouched. Closed, 0.6 s
			// brings it to 0.4; the next 0.6 s would go below zero, so it stops at 0 and the
			// screen becomes the map.
			Step(5.0f);
			EXPECT_FLOAT_EQ(handler.hintTime, 1.0f);
			handler.ToggleGameMenus();

			Step(0.6f);
			EXPECT_EQ(handler.hintState, GameMenus::Collectibles);
			EXPECT_FLOAT_EQ(handler.hintTime, 0.4f);
			Step(0.6f);
			EXPECT_EQ(handler.hintState, GameMenus::Map);
			EXPECT_FLOAT_EQ(handler.hintTime, 0.0f);
		}

		TEST_F(MenuHandlerTest, ATutorialWithoutOpenMenusIsLoggedAndEnded)
		{
			// The capture has to exist before the step that logs the error.
			test::LogCapture log;
			tutorial->name = "tutorial_upgrades";
			Step(0.1f);
			EXPECT_FALSE(tutorial->IsRunning());
			EXPECT_EQ(tutorial->updates, 0);
			EXPECT_THAT(log.Problems(), ElementsAre("ERROR: Screen tutorial open without active menu.\n"));
		}
	}
}
