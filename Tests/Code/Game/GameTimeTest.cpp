/*
 * Runs a game over recording fakes and checks how one step of time is shared out: the world gets
 * it scaled by the time effect, or zero when paused or stopped by menus, while the interface gets
 * it whole. Two paths lead in. Update clears the call log and runs one simulation step, and
 * UpdateFrame runs the per-frame work, before which a test that reads the log clears it by hand.
 * The tests then look recorded values up by name. The game, its menus and its constants carry over
 * from row to row of a table, so each row sets again what it depends on.
 */
#include "Code/Game/GameFixture.h"
#include "Common/Engine/UpdateContext.h"
#include "Game/Core/GameWorld.h"
#include "Game/Game.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/TimeEffectSimulator.h"
#include "Game/State/Persistent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		class GameTimeTest : public test::GameFixture
		{
		protected:
			GameTimeTest() : game(game_.MakeGame()) { game.OnLevelEntered(); }

			void Update(float step)
			{
				// Cleared first, so a value read afterwards comes from this step and not from an
				// earlier one.
				game_.calls.Clear();
				game.Update(UpdateContext{step, 100.0});
			}

			// Makes the game menus the active menu.
			test::RecordingGameMenus& OpenGameMenus()
			{
				// The flags that tests set on the returned fake matter only because it is also
				// made the active menu here. It stays active until a test sets activeMenu back to
				// null.
				MenuHandler& menus = game.GetWorld().menus;
				menus.activeMenu = menus.gameMenus;
				return *game_.fakes.gameMenus;
			}

			// Needs both kinds of entry, so a false answer means that at least one of them is
			// absent from the log.
			bool FramePassRan() const
			{
				return !game_.calls.NamesStartingWith("frame ").empty() &&
					game_.calls.Contains("visualizer frame time");
			}

			Game& game;
		};

		TEST_F(GameTimeTest, PausedOrStoppedByMenusTheWorldGetsNoTimeButTheInterfaceDoes)
		{
			struct Case
			{
				const char* name;
				bool paused;
				bool menusActive;
				// Applied only in rows with menusActive; in the other rows the value has no
				// effect.
				bool letsWorldRun;
				float worldStep;
			};
			const Case cases[] = {
				{"running", false, false, true, 0.5f},
				{"paused", true, false, true, 0.0f},
				{"menus let the world run", false, true, true, 0.5f},
				{"menus stop the world", false, true, false, 0.0f},
			};
			for (const Case& c : cases)
			{
				game.paused = c.paused;
				// Dropped before each row, or the menus opened for one row would still be active
				// in the next.
				game.GetWorld().menus.activeMenu = nullptr;
				if (c.menusActive)
					OpenGameMenus().letsWorldRun = c.letsWorldRun;
				Update(0.5f);
				for (const char* world : {"player time", "visualizer time", "audiolizer time", "camera time"})
					EXPECT_FLOAT_EQ(game_.calls.ValueOf(world), c.worldStep) << c.name << ": " << world;
				// The camera's second time is the step as the game received it.
				EXPECT_FLOAT_EQ(game_.calls.ValueOf("camera unscaled time"), 0.5f) << c.name;
				for (const char* ui : {"popup time", "update menu handler", "update hud", "update Debug"})
					EXPECT_FLOAT_EQ(game_.calls.ValueOf(ui), 0.5f) << c.name << ": " << ui;
			}
		}

		// The cut lies below 0.1: a scale of 0.1 still gives 0.5 * 0.1 = 0.05, while 0.05 counts
		// as 0 and the world gets no time.
		TEST_F(GameTimeTest, TimeEffectScaleBelowATenthFreezesTheWorld)
		{
			struct Case
			{
				float scale;
				// What timeScale holds after the update. The cut is written back to the simulator:
				// 0.05 goes in and 0 is found there.
				float stored;
				float worldStep;
			};
			const Case cases[] = {
				{1.0f, 1.0f, 0.5f},
				{0.5f, 0.5f, 0.25f},
				{0.1f, 0.1f, 0.05f},
				{0.05f, 0.0f, 0.0f},
				{0.0f, 0.0f, 0.0f},
			};
			TimeEffectSimulator& timeEffects = game.GetSimulators().GetTimeEffectSimulator();
			for (const Case& c : cases)
			{
				timeEffects.timeScale = c.scale;
				Update(0.5f);
				EXPECT_FLOAT_EQ(timeEffects.timeScale, c.stored) << c.scale;
				EXPECT_FLOAT_EQ(game_.calls.ValueOf("player time"), c.worldStep) << c.scale;
				EXPECT_FLOAT_EQ(game_.calls.ValueOf("update hud"), 0.5f) << c.scale;
			}
		}

		// Each step adds 0.5 * 0.5 = 0.25, so two steps add 0.5 to all three counters. Their
		// different starting values keep one from passing for another.
		TEST_F(GameTimeTest, PlayTimesAddTheScaledStep)
		{
			Persistent& state = *game_.persistent;
			state.timeInLevel = 1.0f;
			state.timeSinceSave = 2.0f;
			state.header.playTime = 3.0;
			game.GetSimulators().GetTimeEffectSimulator().timeScale = 0.5f;
			Update(0.5f);
			Update(0.5f);
			EXPECT_FLOAT_EQ(state.timeInLevel, 1.5f);
			EXPECT_FLOAT_EQ(state.timeSinceSave, 2.5f);
			EXPECT_DOUBLE_EQ(state.header.playTime, 3.5);
		}

		// The target is 1 under active menus and otherwise 0; a world page that keeps undimmed
		// also has the target 0. A frame of 0.05 moves the fade by 0.5, so 0.9 would reach 1.4 and
		// stops at 1, and 0.1 would reach -0.4 and stops at 0.
		TEST_F(GameTimeTest, MenuFadeMovesTenTimesTheFrameTimeTowardItsTarget)
		{
			struct Case
			{
				const char* name;
				bool menusActive;
				bool worldPage;
				bool keepsUndimmed;
				float start;
				float frameTime;
				float expected;
			};
			const Case cases[] = {
				{"menus dim", true, false, false, 0.0f, 0.05f, 0.5f},
				{"clamped at 1", true, false, false, 0.9f, 0.05f, 1.0f},
				{"world page dims too", true, true, false, 0.0f, 0.02f, 0.2f},
				{"undimmed world page", true, true, true, 0.5f, 0.02f, 0.3f},
				{"no menus", false, false, false, 0.5f, 0.02f, 0.3f},
				{"clamped at 0", false, false, false, 0.1f, 0.05f, 0.0f},
			};
			for (const Case& c : cases)
			{
				game.GetWorld().menus.activeMenu = nullptr;
				if (c.menusActive)
				{
					test::RecordingGameMenus& menus = OpenGameMenus();
					menus.worldPage = c.worldPage;
					menus.keepsUndimmed = c.keepsUndimmed;
				}
				// Set just before the frame, so the result is exactly one move away from the start
				// value.
				game.GetWorld().levelState.menuFade = c.start;
				game.UpdateFrame(c.frameTime, 0.5f);
				EXPECT_NEAR(game.GetWorld().levelState.menuFade, c.expected, 1e-6f) << c.name;
			}
		}

		// The pass is skipped only when active menus have no world page and the constants do not
		// ask for the game to be drawn under them.
		TEST_F(GameTimeTest, MenusThatCoverTheWorldStopTheFramePass)
		{
			struct Case
			{
				const char* name;
				bool menusActive;
				bool worldPage;
				bool drawGameUnderGameMenus;
				bool runs;
			};
			const Case cases[] = {
				{"no menus", false, false, false, true},
				{"covering menus", true, false, false, false},
				{"menus with a world page", true, true, false, true},
				{"constants keep the world shown", true, false, true, true},
			};
			for (const Case& c : cases)
			{
				game_.constants.drawGameUnderGameMenus = c.drawGameUnderGameMenus;
				game.GetWorld().menus.activeMenu = nullptr;
				if (c.menusActive)
					OpenGameMenus().worldPage = c.worldPage;
				game_.calls.Clear();
				game.UpdateFrame(0.02f, 0.5f);
				EXPECT_EQ(FramePassRan(), c.runs) << c.name;
			}
		}

		TEST_F(GameTimeTest, FramePassGetsTheScaledFrameTime)
		{
			game.GetSimulators().GetTimeEffectSimulator().timeScale = 0.5f;
			game_.calls.Clear();
			game.UpdateFrame(0.02f, 0.5f);
			EXPECT_FLOAT_EQ(game_.calls.ValueOf("visualizer frame time"), 0.01f);
			// The time scale is still 0.5 here, so it is the pause that brings the frame time to
			// 0.
			game.paused = true;
			game_.calls.Clear();
			game.UpdateFrame(0.02f, 0.5f);
			EXPECT_FLOAT_EQ(game_.calls.ValueOf("visualizer frame time"), 0.0f);
		}

		TEST_F(GameTimeTest, TheStatusDisplayRunsWithTheInterfaceOverTheGamesState)
		{
			game_.constants.statusUI.currencyPresentationDelay = 0.5f;
			game_.constants.statusUI.moneyPresentationTime = 1.0f;
			Persistent& state = *game_.persistent;
			StatusUI& status = game.GetWorld().hud.GetStatusUI();
			state.money += 100;
			status.ShowMoneyChange(100, true);
			Update(0.25f);
			EXPECT_EQ(status.moneyPending, 100);
			// Six more quarter steps bring the total to 1.75, past the delay of 0.5 plus the
			// presentation time of 1.0. After the first step, at 0.25, the delay was still running
			// and the whole 100 was pending.
			for (int i = 0; i < 6; ++i)
				Update(0.25f);
			EXPECT_EQ(status.moneyPending, 0);
			EXPECT_NE(status.moneyLabel.text.find(std::to_string(state.money)), std::string::npos);

			// A shown game menu hides the steam-pack gauge and shows the
			// experience bar; the game menus merely existing do not.
			EXPECT_FALSE(status.GetDieselBar().hidden);
			OpenGameMenus().shown = true;
			Update(0.25f);
			EXPECT_TRUE(status.GetDieselBar().hidden);
			EXPECT_TRUE(status.GetXPBar().shown);
		}
	}
}
