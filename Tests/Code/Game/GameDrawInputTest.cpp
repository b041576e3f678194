/*
 * Drives a Game built on fakes through drawing, input and debug commands, and checks which parts
 * it calls and in what order. The fakes note each call by name in game_.calls, while
 * CapturingPrimitiveBatch keeps the vertices and colour of the covers drawn over or instead of the
 * world. Tests set state on the fakes, the level or game.debug, call Draw, HandleInput or Update,
 * and then read the record. Draw clears that record itself; tests of input have to do so by hand.
 */
#include "Code/Game/GameFixture.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Input/InputHandler.h"
#include "Common/Engine/Debug/DebugListMenu.h"
#include "Common/Input/UserInput.h"
#include "Common/Shared/DebugSwitchRegistry.h"
#include "Game/Core/GameWorld.h"
#include "Game/Game.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/SaveSlots/GameSession.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/CountingLevelFakes.h"
#include "Support/RecordingLogSink.h"
#include "Support/RecordingPrimitiveBatch.h"
#include "Support/RecordingTextureBatch.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// Keeps, per pass, how many vertices it drew and the colour of its first.
		class CapturingPrimitiveBatch : public test::RecordingPrimitiveBatch
		{
		public:
			struct Drawn
			{
				std::size_t vertices = 0;
				Color32 colour;
			};

			// A pass without vertices is recorded too, with a count of 0, so the number of entries
			// equals the number of ended passes. The values are read before the base class ends
			// the pass and therefore do not depend on what it does with the vertices.
			void End() override
			{
				Drawn drawn;
				drawn.vertices = GetVertices().size();
				if (!GetVertices().empty())
					drawn.colour = GetVertices().front().colour;
				drawn_.push_back(drawn);
				test::RecordingPrimitiveBatch::End();
			}

			// Drops the base class's recording and the list of passes together, so that both start
			// again with the next draw.
			void Clear()
			{
				Reset();
				drawn_.clear();
			}

			// The list is returned by reference, and the next Clear, which Draw also calls,
			// empties it. Anything taken from it must be used before then.
			const std::vector<Drawn>& DrawnPasses() const { return drawn_; }

		private:
			std::vector<Drawn> drawn_;
		};

		class GameDrawInputTest : public test::GameFixture
		{
		protected:
			// The level is entered before any test runs, and the world is set not to be drawn
			// under the game menus, which the covering test relies on.
			GameDrawInputTest() : game(game_.MakeGame())
			{
				game.OnLevelEntered();
				game_.constants.drawGameUnderGameMenus = false;
			}

			// Draws one view and leaves only that draw's calls and passes for the checks that
			// follow. The index is put in the context unchecked, so a test that draws view 1 first
			// adds a second viewport.
			void Draw(int32_t index = 0)
			{
				primitives.Clear();
				game_.calls.Clear();
				DrawContext view;
				view.viewIndex = index;
				view.primitiveBatch = &primitives;
				view.quadBatch = &quads;
				game.Draw(view);
			}

			// Filters the record down to the drawing steps in the order they happened. The flush
			// and the visualizer's draw are named separately because their names do not start with
			// "draw".
			std::vector<std::string> DrawSteps() const
			{
				std::vector<std::string> steps;
				for (const std::string& name : game_.calls.Names())
					if (name.starts_with("draw") || name == "flush" || name == "visualizer draw")
						steps.push_back(name);
				return steps;
			}

			// Makes the game menus active directly, without going through the pause action.
			// worldPage sets whether the fake's current page wants the world to stay visible
			// behind it.
			void OpenGameMenus(bool worldPage = false)
			{
				MenuHandler& menus = game.GetWorld().menus;
				menus.activeMenu = menus.gameMenus;
				game_.fakes.gameMenus->worldPage = worldPage;
			}

			// Adds the pause action to an otherwise empty input and marks it as pressed in this
			// frame.
			static UserInput PressedPause()
			{
				UserInput input;
				InputHandler::FindOrAddAction(input, "menu_pause").flags |= ActionPressed;
				return input;
			}

			Game& game;
			CapturingPrimitiveBatch primitives;
			test::RecordingTextureBatch quads;
		};

		TEST_F(GameDrawInputTest, CoveringMenusShowOpaqueBlackInsteadOfTheWorld)
		{
			OpenGameMenus();
			Draw();
			EXPECT_FALSE(game_.calls.Contains("visualizer draw"));
			ASSERT_FALSE(primitives.DrawnPasses().empty());
			// The cover has to be the first pass, six vertices making the two triangles of a
			// rectangle. The reference is used up before the next Draw empties the list.
			const auto& cover = primitives.DrawnPasses().front();
			EXPECT_EQ(cover.vertices, 6u);
			EXPECT_EQ((std::vector<int>{cover.colour.r, cover.colour.g, cover.colour.b, cover.colour.a}),
				(std::vector<int>{0, 0, 0, 255}));

			// A page that keeps the world visible lets it be drawn.
			OpenGameMenus(true);
			Draw();
			EXPECT_TRUE(game_.calls.Contains("visualizer draw"));
		}

		TEST_F(GameDrawInputTest, MenuFadeDimsOnlyViewZeroAtHalfItsValue)
		{
			GetViewports().push_back(GetViewports().front());
			struct Case
			{
				int32_t view;
				float fade;
				// The cover's alpha, or -1 for none.
				float alpha;
			};
			// Alpha is half the fade: 0.6 gives 0.3, or about 76 of 255. At fade 0 no cover pass
			// is drawn at all, and view 1 gets none even while fading.
			const Case cases[] = {
				{0, 0.6f, 0.3f},
				{0, 1.0f, 0.5f},
				{0, 0.0f, -1.0f},
				{1, 0.6f, -1.0f},
			};
			for (const Case& c : cases)
			{
				game.GetWorld().levelState.menuFade = c.fade;
				Draw(c.view);
				EXPECT_TRUE(game_.calls.Contains("visualizer draw"));
				// View 0 ends with the debug draw's pass, empty here.
				const auto& drawn = primitives.DrawnPasses();
				// Only view 0 has the extra debug pass, so it is taken off there. If that pass
				// ever stops being drawn, this count has to change with it.
				const std::size_t covers = drawn.size() - (c.view == 0 ? 1 : 0);
				ASSERT_EQ(covers, c.alpha < 0.0f ? 0u : 1u) << c.view << " " << c.fade;
				if (covers == 0)
					continue;
				// The cover is still the first entry, as the debug pass comes after it.
				EXPECT_EQ(drawn.front().vertices, 6u);
				EXPECT_EQ(drawn.front().colour.r + drawn.front().colour.g + drawn.front().colour.b, 0);
				EXPECT_NEAR(drawn.front().colour.a, 255.0f * c.alpha, 1.0f) << c.fade;
			}
		}

		TEST_F(GameDrawInputTest, HudMenusTutorialOverlayAndPopupDrawInOrderUnlessHidden)
		{
			game_.fakes.popup->open = true;
			Draw();
			EXPECT_EQ(DrawSteps(),
				(std::vector<std::string>{"draw world", "visualizer draw", "draw hud", "draw menus", "draw tutorial",
					"draw over menus", "draw popup", "flush"}));

			// Hiding does not skip the HUD's own draw call. It removes the menus, the tutorial and
			// the popup, although the popup is still open, and leaves the step over the menus in
			// place.
			game.debug.hideHud = 1;
			Draw();
			EXPECT_EQ(DrawSteps(),
				(std::vector<std::string>{"draw world", "visualizer draw", "draw hud", "draw over menus", "flush"}));

			game.debug.hideHud = 0;
			game_.fakes.popup->open = false;
			Draw();
			EXPECT_FALSE(game_.calls.Contains("draw popup"));
		}

		TEST_F(GameDrawInputTest, CinematicHudWhileSequencesRunUnlessLetterboxingIsProhibited)
		{
			int destroyed = 0;
			LevelState& level = game.GetWorld().levelState;
			Draw();
			// The value noted with the HUD call tells whether it was asked for its cinematic form,
			// 1 for yes and 0 for no.
			EXPECT_FLOAT_EQ(game_.calls.ValueOf("draw hud"), 0.0f);

			level.activeSequences.push_back(std::make_shared<test::CountingSequence>(destroyed, "WalkTo"));
			Draw();
			EXPECT_FLOAT_EQ(game_.calls.ValueOf("draw hud"), 1.0f);

			// The sequence is still running here, so the 0 below shows that the ban wins over it.
			game.GetSimulators().GetScriptSimulator().letterboxingProhibited = true;
			Draw();
			EXPECT_FLOAT_EQ(game_.calls.ValueOf("draw hud"), 0.0f);
			// The level outlives this test's local counter, so the sequence that was given the
			// counter is dropped while it still exists.
			level.activeSequences.clear();
		}

		TEST_F(GameDrawInputTest, DebugMenuDrawsOverTheLastViewOnly)
		{
			game_.fakes.debug->menuOpen = true;
			// The second viewport makes view 0 no longer the last one; with a single view the two
			// draws could not be told apart.
			GetViewports().push_back(GetViewports().front());
			Draw(0);
			EXPECT_FALSE(game_.calls.Contains("draw debug menu"));
			Draw(1);
			EXPECT_TRUE(game_.calls.Contains("draw debug menu"));
		}

		TEST_F(GameDrawInputTest, InputStopsAtTheFirstPartThatTakesIt)
		{
			const std::vector<std::string> chain = {"input buttons", "input menu handler", "input hud",
				"input visualizer", "input conversation", "input sequence", "input player"};
			struct Case
			{
				const char* name;
				bool debugMenu;
				bool popupOpen;
				bool popupTakes;
				bool visualizerTakes;
				bool playerTakes;
				std::vector<std::string> asked;
				bool taken;
			};
			// Each row lists the parts asked, in order, up to the one that took the input. An open
			// popup comes after the buttons and before the menu handler, and if it declines, the
			// input goes on to the rest. A closed one is left out even when its fake would take
			// the input.
			const Case cases[] = {
				{"an open debug menu takes all", true, true, true, true, true, {"input debug menu"}, true},
				{"open popup", false, true, true, false, false, {"input buttons", "input popup"}, true},
				{"closed popup is not asked", false, false, true, true, false,
					{"input buttons", "input menu handler", "input hud", "input visualizer"}, true},
				{"the conversation's answer is ignored", false, false, false, false, true,
					{"input buttons", "input menu handler", "input hud", "input visualizer", "input conversation",
						"input sequence", "input player"},
					true},
				{"nobody", false, true, false, false, false,
					{"input buttons", "input popup", "input menu handler", "input hud", "input visualizer",
						"input conversation", "input sequence", "input player"},
					false},
			};
			for (const Case& c : cases)
			{
				// All five switches are set anew for every row, because the fakes keep their state
				// from one row to the next.
				game_.fakes.debug->menuOpen = c.debugMenu;
				game_.fakes.popup->open = c.popupOpen;
				game_.fakes.popup->takesInput = c.popupTakes;
				game_.fakes.visualizer->takesInput = c.visualizerTakes;
				game_.fakes.player->takesInput = c.playerTakes;
				game_.calls.Clear();
				UserInput input;
				EXPECT_EQ(game.HandleInput(input), c.taken) << c.name;
				EXPECT_EQ(game_.calls.NamesStartingWith("input "), c.asked) << c.name;
			}
		}

		TEST_F(GameDrawInputTest, PauseTogglesTheGameMenusOnlyWhileTheSystemMenuMayOpen)
		{
			int destroyed = 0;
			struct Case
			{
				const char* name;
				bool inputBlocked;
				bool sequence;
				int32_t messageState;
				bool toggles;
			};
			// One free row, then each obstacle on its own: blocked player input, a running
			// sequence and a message state other than 0. Any one of them is enough to keep the
			// menus shut.
			const Case cases[] = {
				{"free", false, false, 0, true},
				{"input blocked", true, false, 0, false},
				{"in a cutscene", false, true, 0, false},
				{"a message", false, false, 1, false},
			};
			LevelState& level = game.GetWorld().levelState;
			for (const Case& c : cases)
			{
				game_.fakes.player->inputBlocked = c.inputBlocked;
				game_.fakes.player->messageState = c.messageState;
				level.activeSequences.clear();
				if (c.sequence)
					level.activeSequences.push_back(std::make_shared<test::CountingSequence>(destroyed, "WalkTo"));
				EXPECT_EQ(game.CanOpenSystemMenu(), c.toggles) << c.name;

				game_.calls.Clear();
				UserInput input = PressedPause();
				// The result doubles as the check that the press was used up: it is true just when
				// the menus were toggled, and only then is the player not asked.
				EXPECT_EQ(game.HandleInput(input), c.toggles) << c.name;
				EXPECT_EQ(game_.calls.Contains("toggle game menus"), c.toggles) << c.name;
				// Not taken: the simulators still see it.
				EXPECT_EQ(game_.calls.Contains("input player"), !c.toggles) << c.name;
			}
			level.activeSequences.clear();

			// With the obstacles gone the menus could open again, so the missing toggle below is
			// due to the missing press alone.
			game_.fakes.player->inputBlocked = false;
			game_.fakes.player->messageState = 0;
			game_.calls.Clear();
			UserInput other;
			game.HandleInput(other);
			EXPECT_FALSE(game_.calls.Contains("toggle game menus"));
		}

		TEST_F(GameDrawInputTest, QuickSaveDuringAConversationWritesNothing)
		{
			const test::TempFolder root;
			FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
			game_.fakes.conversation->active = true;
			game.debug.stateSave = 1;
			storeRequests = 0;
			{
				test::LogCapture log;
				game.Update(UpdateContext{0.02f, 1.0});
				// The refusal is logged once. The braces end the capture before the second,
				// successful save.
				EXPECT_EQ(log.CountContaining("Can't quicksave while a conversation is active"), 1u);
			}
			// The command must be cleared even when refused, or it would be tried again in each
			// update and save as soon as the conversation ends.
			EXPECT_EQ(game.debug.stateSave, 0) << "the command is consumed";
			EXPECT_EQ(storeRequests, 0);
			// is_empty throws for a path that does not exist, so the save folder has to be there
			// already at this point.
			EXPECT_TRUE(std::filesystem::is_empty(root.Path() / "Save"));

			game_.fakes.conversation->active = false;
			game.debug.stateSave = 1;
			// The same command now leads to one store request, which shows that the conversation
			// was the only thing holding it back.
			game.Update(UpdateContext{0.02f, 1.0});
			EXPECT_EQ(storeRequests, 1);
		}

		// The cheat that resets the save game deletes the current slot's save
		// and its backup before the new game starts, and leaves the other
		// slots alone.
		TEST_F(GameDrawInputTest, ResettingTheSaveGameDeletesTheCurrentSlotThenStartsANewGame)
		{
			const test::TempFolder root;
			FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
			GameSession session;
			session.SetCurrentProfile(1);
			const std::filesystem::path save = root.Path() / "Save";
			std::filesystem::create_directories(save);
			// Slot 0 is the bystander; slot 1, the current profile, gets both a save and a backup.
			for (const std::string& name : {session.GetFileName(0), session.GetFileName(1), session.GetFileName(1) + ".backup"})
				std::ofstream(save / name) << "saved";
			game_.system.gameSession = &session;
			game_.constants.startOutset = InternString("start");
			std::vector<std::string> started;
			// The handler writes into started by reference. The connection is declared after it
			// and so is destroyed first.
			const EventConnection newGame = GameEvents::NewGameEvent.Connect(
				[&](const mapped_const_string_ref& outset) { started.push_back(outset.ToStdString()); });
			game.debug.resetSaveGame = 1;
			game.Update(UpdateContext{0.02f, 1.0});
			// The session is a local that game_ outlives, so the pointer is taken back before the
			// test returns.
			game_.system.gameSession = nullptr;
			EXPECT_EQ(game.debug.resetSaveGame, 0);
			EXPECT_EQ(started, std::vector<std::string>{"start"});
			EXPECT_TRUE(std::filesystem::exists(save / session.GetFileName(0)));
			EXPECT_FALSE(std::filesystem::exists(save / session.GetFileName(1)));
			EXPECT_FALSE(std::filesystem::exists(save / (session.GetFileName(1) + ".backup")));
		}

		// The testers' keys act under an open popup as anywhere (a quick save
		// of the death popup's wait); the switch list names every registered
		// switch and a pick sets a one-shot or flips a toggle.
		TEST_F(GameDrawInputTest, TheTestersKeysQuickSaveQuickLoadAndListTheSwitchesUnderAPopup)
		{
			if (!DebugToolsBuilt())
				GTEST_SKIP() << "built without VEK_DEBUG_TOOLS";
			game_.fakes.popup->open = true;
			game_.fakes.popup->takesInput = true;
			// Every press uses a fresh input, so no action from an earlier one is still marked as
			// pressed.
			const auto press = [&](const char* action) {
				UserInput input;
				InputHandler::FindOrAddAction(input, action).flags |= ActionPressed;
				game.HandleInput(input);
			};
			press("cheat_quicksave");
			EXPECT_EQ(game.debug.stateSave, 1);
			EXPECT_EQ(game.debug.stateLoad, 0);
			press("cheat_quickload");
			EXPECT_EQ(game.debug.stateLoad, 1);
			// Clears the load command set by the key, so that the 1 checked after the pick can
			// only come from the list.
			game.debug = {};

			press("debug_switches");
			auto* list = dynamic_cast<DebugListMenu*>(game_.fakes.debug->GetMenu());
			ASSERT_NE(list, nullptr);
			const std::vector<std::string> names = DebugSwitchRegistry::ListNames();
			// The picks below use a name's index in names as the button's index, which works only
			// while the list shows the names in the same order and number.
			ASSERT_EQ(list->entryButtons.size(), names.size());
			// Captures list by reference, so once the variable is reassigned the pick goes to the
			// newly opened menu. The ASSERT inside leaves only this lambda; the test itself runs
			// on after it.
			const auto pick = [&](const std::string& name) {
				const auto found = std::find(names.begin(), names.end(), name);
				ASSERT_NE(found, names.end()) << name;
				list->entryButtons[std::size_t(found - names.begin())]->Activate();
			};
			for (const char* name : {"game cheats/resetSaveGame", "game debug/hideHud"})
				EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
			pick("game cheats/stateLoad");
			EXPECT_EQ(game.debug.stateLoad, 1);
			// A pick closes the list; the next one opens it again.
			for (const uint8_t expected : {1, 0})
			{
				press("debug_switches");
				// The old pointer belongs to a closed menu and must not be used again, so it is
				// fetched anew after each opening.
				list = dynamic_cast<DebugListMenu*>(game_.fakes.debug->GetMenu());
				ASSERT_NE(list, nullptr);
				pick("game debug/hideHud");
				EXPECT_EQ(game.debug.hideHud, expected);
			}
		}
	}
}
