/*
 * Checks how a controls file becomes two tables, action to buttons and button to actions, plus a
 * table of axis sensitivities, and how these go back to disk. The text given to Load serves as the
 * shipped defaults, while a Save/controls.cfg already in the folder is the player's file and wins.
 * Bind and Unbind change the tables in memory, and Save then writes them into the lines the file
 * already has. Several tests load a second context from the same folder to see what the next start
 * would read.
 */
#include "Common/Input/InputContext.h"

#include "Common/Engine/ConfigFile.h"
#include "Common/Shared/StringTools.h"

#include "InputTestSupport.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using Bindings = std::map<std::string, std::vector<std::string>>;

		// The action table without the three dummy actions that every load adds.
		Bindings Actions(const InputContext& context)
		{
			// A copy, so a test can index it with [] without adding an action to the context's own
			// table.
			Bindings result;
			for (const auto& [action, buttons] : context.GetActionTable())
				if (!action.starts_with("dummy_"))
					result[action] = buttons;
			return result;
		}

		std::vector<std::string> ActionsOf(const InputContext& context, ButtonEnum button)
		{
			// Null and an empty list both come out empty; where the difference matters, the tests
			// call FindButtonActions themselves.
			const std::vector<std::string>* actions = context.FindButtonActions(button);
			return actions ? *actions : std::vector<std::string>{};
		}

		class InputContextTest : public ::testing::Test
		{
		protected:
			std::shared_ptr<InputContext> Load(const std::string& lines)
			{
				return test::LoadControls(root_, "controls", "version = 1.0\n" + lines);
			}

			// The saved controls file as lines.
			std::vector<std::string> Saved() const
			{
				// The file ends with a line break, so the split leaves an empty last string. Index
				// 0 is the version line and index 1 the first line after it.
				return SplitString(root_.Read("Save/controls.cfg"), "\r\n");
			}

			test::LogCapture log_;
			test::TempFolder root_;
		};

		TEST_F(InputContextTest, LinesBindActionsSetSensitivitiesOrAreReported)
		{
			struct Sensitivity
			{
				AxisEnum axis;
				float deadZone;
				float exponent;
			};
			struct Case
			{
				const char* line;
				Bindings actions;
				// A line for LeftY is expected under LeftX: both axes of a stick share one
				// setting, kept under x.
				std::optional<Sensitivity> sensitivity; // under the axis it is stored
				const char* logged;						// an ERROR the line gives, or null
			};
			// Empty pieces between button names are skipped, and names take their listed spelling,
			// so gamepad.a is stored as Gamepad.A. An unknown button is dropped with an error, but
			// the action keeps its entry, even an empty one. A sensitivity is stored when it has
			// exactly two finite numbers and a known axis; nan and inf are refused although they
			// read as floats. An empty piece does count there: "0.3," has two arguments, one of
			// them bad.
			const Case cases[] = {
				{"jump = Key.Space, , gamepad.a", {{"jump", {"Key.Space", "Gamepad.A"}}}, {}, nullptr},
				{"jump = Key.Space,", {{"jump", {"Key.Space"}}}, {}, nullptr},
				{"jump = Key.Nope", {{"jump", {}}}, {}, "ERROR: Unknown button: Key.Nope"},
				{"jump = Key.Nope, Key.J", {{"jump", {"Key.J"}}}, {}, "ERROR: Unknown button: Key.Nope"},
				{"jump = ", {{"jump", {}}}, {}, nullptr},
				{"Sensitivity:Gamepad.AnalogueLeftY = 0.3, 2", {}, Sensitivity{Gamepad_AnalogueLeftX, 0.3f, 2.0f},
					nullptr},
				{"Sensitivity:gamepad.triggerleft = 0.1,0", {}, Sensitivity{Gamepad_TriggerLeft, 0.1f, 0.0f}, nullptr},
				{"Sensitivity:Gamepad.AnalogueLeftX = 0.3", {}, {},
					"ERROR: Wrong number of arguments for sensitivity setting"},
				{"Sensitivity:Gamepad.AnalogueLeftX = 0.3, 1, 2", {}, {},
					"ERROR: Wrong number of arguments for sensitivity setting"},
				{"Sensitivity:Gamepad.AnalogueLeftX = 0.3, x", {}, {}, "ERROR: Bad argument to sensitivity setting"},
				{"Sensitivity:Gamepad.AnalogueLeftX = 0.3,", {}, {}, "ERROR: Bad argument to sensitivity setting"},
				{"Sensitivity:Gamepad.AnalogueLeftX = nan, 1", {}, {}, "ERROR: Bad argument to sensitivity setting"},
				{"Sensitivity:Gamepad.AnalogueLeftX = 0.3, inf", {}, {}, "ERROR: Bad argument to sensitivity setting"},
				{"Sensitivity:Gamepad.Nope = 0.3, 1", {}, {},
					"ERROR: Failed to parse Sensitivity:Gamepad.Nope as an axis sensitivity key"},
				// The prefix is exact: in another case the line binds an action.
				{"sensitivity:Gamepad.AnalogueLeftX = 0.3, 1", {{"sensitivity:Gamepad.AnalogueLeftX", {}}}, {},
					"ERROR: Unknown button: 0.3"},
				{"# jump = Key.Space", {}, {}, nullptr},
				{"#Sensitivity:Gamepad.AnalogueLeftX = 0.3", {}, {}, nullptr},
				{"# just words", {}, {}, nullptr},
			};
			for (const Case& c : cases)
			{
				// The fixture's log lasts for the whole test, so without this an error from an
				// earlier case would add to the count of this one.
				log_.Sink().Clear();
				test::TempFolder root;
				auto context = test::LoadControls(root, "controls", std::string("version = 1.0\n") + c.line + "\n");
				EXPECT_EQ(Actions(*context), c.actions) << c.line;
				if (c.sensitivity)
				{
					ASSERT_EQ(context->GetSensitivityTable().size(), 1u) << c.line;
					const AnalogSensitivitySettings* stored = context->FindSensitivity(c.sensitivity->axis);
					ASSERT_NE(stored, nullptr) << c.line;
					// Exact equality holds because the text 0.3 is rounded to the same float as
					// the literal.
					EXPECT_EQ(stored->deadZone, c.sensitivity->deadZone) << c.line;
					EXPECT_EQ(stored->exponent, c.sensitivity->exponent) << c.line;
				}
				else
				{
					EXPECT_EQ(context->GetSensitivityTable().size(), 0u) << c.line;
				}
				if (c.logged)
					EXPECT_EQ(log_.CountContaining(c.logged), 1u) << c.line << ": " << ::testing::PrintToString(log_.Lines());
				else
					EXPECT_FALSE(log_.Contains("ERROR")) << c.line << ": " << ::testing::PrintToString(log_.Lines());
			}
		}

		TEST_F(InputContextTest, BothTablesHoldTheBindingsAndEveryLoadAddsTheDummies)
		{
			// jump stands on two lines, and its buttons are joined in file order. Key.Space serves
			// two actions, listed in the order of their lines.
			auto context = Load("jump = Key.Space, Gamepad.A\nmenu_accept = Key.Space\njump = Key.J\n");
			EXPECT_EQ(ActionsOf(*context, Key_Space), (std::vector<std::string>{"jump", "menu_accept"}));
			EXPECT_EQ(ActionsOf(*context, Gamepad_A), std::vector<std::string>{"jump"});
			EXPECT_EQ(Actions(*context)["jump"], (std::vector<std::string>{"Key.Space", "Gamepad.A", "Key.J"}));
			EXPECT_EQ(context->GetButtonCodesForAction("jump"), (std::vector<ButtonEnum>{Key_Space, Gamepad_A, Key_J}));
			EXPECT_TRUE(context->GetButtonCodesForAction("nothing").empty());

			EXPECT_EQ(ActionsOf(*context, Dummy_MousePan), std::vector<std::string>{"dummy_camera_pan"});
			EXPECT_EQ(ActionsOf(*context, Dummy_MouseLeftClick), std::vector<std::string>{"dummy_left_click"});
			EXPECT_EQ(ActionsOf(*context, Dummy_MouseDrag), std::vector<std::string>{"dummy_drag"});

			std::vector<std::string> names{"already"};
			// The found names go in front of what the list held, and an unknown action leaves it
			// as it was, so a caller can collect over several calls.
			context->GetButtonsForAction("jump", names);
			EXPECT_EQ(names, (std::vector<std::string>{"Key.Space", "Gamepad.A", "Key.J", "already"}));
			context->GetButtonsForAction("nothing", names);
			EXPECT_EQ(names.size(), 4u);
			// The load itself counts as a change. Reading the flag clears it, so the second call
			// gives false.
			EXPECT_TRUE(context->TakeChanged());
			EXPECT_FALSE(context->TakeChanged());
		}

		TEST_F(InputContextTest, UnbindRemovesOneOccurrenceAndAlwaysLeavesAnEntry)
		{
			auto context = Load("jump = Key.Space, Key.Space, Gamepad.A\n");
			// Clears the flag the load set, so that the check after Unbind speaks of Unbind alone.
			context->TakeChanged();
			context->Unbind("jump", "key.space");
			EXPECT_EQ(Actions(*context)["jump"], (std::vector<std::string>{"Key.Space", "Gamepad.A"}));
			EXPECT_EQ(ActionsOf(*context, Key_Space), std::vector<std::string>{"jump"});
			EXPECT_TRUE(context->TakeChanged());

			// Never bound: nothing changes, but both tables get an entry.
			context->Unbind("jump", "Key.Tab");
			EXPECT_FALSE(context->TakeChanged());
			// The entry is there but empty, so after such a call a null check alone does not tell
			// whether a button is bound.
			ASSERT_NE(context->FindButtonActions(Key_Tab), nullptr);
			EXPECT_TRUE(context->FindButtonActions(Key_Tab)->empty());
			context->Unbind("fly", "Key.F");
			EXPECT_EQ(Actions(*context)["fly"], std::vector<std::string>{});

			context->Unbind("jump", "Key.Nope");
			EXPECT_TRUE(log_.Contains("ERROR: Unknown button or axis: Key.Nope"));
		}

		TEST_F(InputContextTest, SaveRewritesTheLinesTheFileHasAndAddsNone)
		{
			auto context = Load("# keys\njump = Key.Space\nmenu_accept = Key.Return\n"
								"Sensitivity:Gamepad.AnalogueLeftX = 0.25, 1\n");
			context->Bind("jump", "gamepad.a");
			context->Unbind("menu_accept", "Key.Return");
			context->Bind("new_action", "Key.N");
			ASSERT_TRUE(context->Save());
			// new_action is absent because no line names it: Bind does not make a new line in the
			// file. menu_accept keeps its line without a button, and the comment line passes
			// through unchanged.
			EXPECT_EQ(Saved(), (std::vector<std::string>{"version = 1.0", "# keys", "jump = Key.Space, Gamepad.A",
								   "menu_accept = ", "Sensitivity:Gamepad.AnalogueLeftX = 0.25, 1", ""}));

			// A stick's y-axis line lands on its x-axis line, when the file has one.
			test::TempFolder other;
			auto stick = test::LoadControls(other, "controls",
				"version = 1.0\nSensitivity:Gamepad.AnalogueLeftX = 0.1, 0\nSensitivity:Gamepad.AnalogueLeftY = 0.3, 2\n");
			// Both lines feed the one setting under x, and the later line wins with 0.3, 2. Saving
			// then writes that setting on both.
			ASSERT_TRUE(stick->Save());
			EXPECT_EQ(SplitString(other.Read("Save/controls.cfg"), "\r\n"),
				(std::vector<std::string>{"version = 1.0", "Sensitivity:Gamepad.AnalogueLeftX = 0.3, 2",
					"Sensitivity:Gamepad.AnalogueLeftY = 0.3, 2", ""}));

			InputContext unloaded("controls", "controls.cfg");
			EXPECT_FALSE(unloaded.Save());
		}

		TEST_F(InputContextTest, ActionUnboundCompletelyKeepsItsLineThroughSavesAndReloads)
		{
			auto context = Load("jump = Key.Space\n");
			context->Unbind("jump", "Key.Space");
			ASSERT_TRUE(context->Save());
			// The bare line records that the player unbound the action. Without it the next load
			// would take the action as left out and give it Key.Space again.
			EXPECT_EQ(Saved()[1], "jump = ");

			// The next start reads the player's file as it is (same version).
			auto reloaded = std::make_shared<InputContext>("controls", "controls.cfg");
			reloaded->Load();
			EXPECT_EQ(Actions(*reloaded)["jump"], std::vector<std::string>{});
			reloaded->Bind("jump", "Key.W");
			ASSERT_TRUE(reloaded->Save());
			EXPECT_EQ(Saved()[1], "jump = Key.W");
		}

		TEST_F(InputContextTest, AnActionOnTwoLinesIsSavedOnOneAndReloadsAsSaved)
		{
			auto context = Load("jump = Key.K, Gamepad.A\nmenu_accept = Key.Return\njump = Key.Space, Gamepad.A\n");
			// The joined list is K, A, Space, A. Taking out Key.K and then the first Gamepad.A
			// leaves Space, A.
			context->Unbind("jump", "Key.K");
			context->Unbind("jump", "Gamepad.A");
			ASSERT_TRUE(context->Save());
			// All the buttons stand on the first jump line and the second is gone. Were both kept
			// with the full list, a reload would join them and double every button.
			EXPECT_EQ(Saved(), (std::vector<std::string>{"version = 1.0", "jump = Key.Space, Gamepad.A",
								   "menu_accept = Key.Return", ""}));

			// Each start reads what the last save wrote, however often it saves.
			for (int start = 0; start < 2; ++start)
			{
				// The second round reads what the first one saved, so buttons that pile up with
				// each save would show.
				auto reloaded = std::make_shared<InputContext>("controls", "controls.cfg");
				reloaded->Load();
				EXPECT_EQ(Actions(*reloaded), (Bindings{{"jump", {"Key.Space", "Gamepad.A"}},
												  {"menu_accept", {"Key.Return"}}}));
				EXPECT_TRUE(ActionsOf(*reloaded, Key_K).empty());
				ASSERT_TRUE(reloaded->Save());
			}
		}

		TEST_F(InputContextTest, ActionsACurrentFileLeavesOutTakeTheirDefaultsWithOneWarning)
		{
			// fire has two default lines: both are taken over, as Key.F and Mouse.Left, yet the
			// warning names it once.
			const std::string defaults = "version = 1.0\n# menus\nmenu_accept = Key.Return\njump = Key.Space\n"
										 "fire = Key.F\nfire = Mouse.Left\nSensitivity:Gamepad.AnalogueLeftX = 0.25, 1\n";
			struct Case
			{
				const char* file;
				Bindings actions;
				const char* warning; // null: none
			};
			const Case cases[] = {
				{"version = 1.0", {{"menu_accept", {"Key.Return"}}, {"jump", {"Key.Space"}}, {"fire", {"Key.F", "Mouse.Left"}}},
					"WARNING: controls.cfg binds no button to menu_accept, jump, fire; using the default buttons"},
				// Named without a button: the player unbound it.
				{"version = 1.0\r\njump = \r\nfire = Key.G", {{"menu_accept", {"Key.Return"}}, {"jump", {}}, {"fire", {"Key.G"}}},
					"WARNING: controls.cfg binds no button to menu_accept; using the default buttons"},
				{"version = 1.0\r\njump = Key.W\r\nmenu_accept = Key.E\r\nfire =",
					{{"menu_accept", {"Key.E"}}, {"jump", {"Key.W"}}, {"fire", {}}}, nullptr},
			};
			for (const Case& c : cases)
			{
				log_.Sink().Clear();
				test::TempFolder root;
				root.Write("Save/controls.cfg", c.file);
				auto context = test::LoadControls(root, "controls", defaults);
				EXPECT_EQ(Actions(*context), c.actions) << c.file;
				EXPECT_EQ(log_.CountContaining("WARNING"), c.warning ? 1u : 0u) << ::testing::PrintToString(log_.Lines());
				if (c.warning)
				{
					EXPECT_TRUE(log_.Contains(c.warning)) << ::testing::PrintToString(log_.Lines());
				}

				// The file now holds every action: the next start reads the same
				// bindings without a word.
				log_.Sink().Clear();
				// Nothing in this test calls Save, so the load itself must have written the
				// filled-in actions.
				InputContext reloaded("controls", "controls.cfg");
				reloaded.Load();
				EXPECT_EQ(Actions(reloaded), c.actions) << c.file;
				EXPECT_FALSE(log_.Contains("WARNING")) << ::testing::PrintToString(log_.Lines());
			}
		}

		TEST_F(InputContextTest, ResetToDefaultsRebuildsTheBindingsWithoutWriting)
		{
			// The player's own file, current by version, differs from the defaults.
			root_.Write("Save/controls.cfg",
				"version = 1.0\r\njump = Key.W\r\nSensitivity:Gamepad.AnalogueRightX = 0.4, 1\r\n");
			auto context = Load("jump = Key.Space\nSensitivity:Gamepad.AnalogueLeftX = 0.2, 0\n");
			EXPECT_EQ(Actions(*context)["jump"], std::vector<std::string>{"Key.W"});
			context->TakeChanged();
			// Read after the load, which may write the file itself, so that a later difference
			// could only come from the reset.
			const std::string before = root_.Read("Save/controls.cfg");

			context->ResetToDefaults();
			EXPECT_TRUE(log_.Contains("INFO: Creating default control file."));
			EXPECT_EQ(Actions(*context), (Bindings{{"jump", {"Key.Space"}}}));
			// Null and not an empty list: the button table is built anew, not just emptied of
			// jump.
			EXPECT_EQ(context->FindButtonActions(Key_W), nullptr);
			EXPECT_EQ(context->FindButtonActions(Dummy_MousePan), nullptr); // the dummies are not added again
			ASSERT_NE(context->FindSensitivity(Gamepad_AnalogueRightX), nullptr); // kept: the defaults do not name it
			ASSERT_NE(context->FindSensitivity(Gamepad_AnalogueLeftY), nullptr);
			EXPECT_EQ(context->FindSensitivity(Gamepad_AnalogueLeftY)->deadZone, 0.2f);
			EXPECT_TRUE(context->TakeChanged());
			EXPECT_EQ(root_.Read("Save/controls.cfg"), before);

			// Save is what brings the reset to disk, replacing the player's Key.W.
			ASSERT_TRUE(context->Save());
			EXPECT_EQ(Saved()[1], "jump = Key.Space");
		}

		// The testers' keys come from the bundle's file alone: a user copy in
		// the save folder is not read, and nothing is written there.
		TEST_F(InputContextTest, ABundleContextReadsTheBundlesFileAloneAndWritesNothing)
		{
			// The bundle's folder is listed when it is mounted: its files first.
			root_.Write("Bundle/Controls/debug_controls.cfg",
				"version = 1.0\n# keys\ncheat_quicksave = Key.F5\ndebug_switches = Key.F1, Key.F2\n");
			// Each source gives cheat_quicksave another key, F5 in the bundle's own file, F1 in
			// the text mounted here and F12 in the save folder, so the result tells which one was
			// read.
			test::MountControls(root_, "debug_controls", "version = 1.0\ncheat_quicksave = Key.F1\n");
			root_.Write("Save/debug_controls.cfg", "version = 1.0\ncheat_quicksave = Key.F12\n");
			InputContext context("debug_controls", "debug_controls.cfg");
			context.LoadFromBundle();
			EXPECT_EQ(Actions(context),
				(Bindings{{"cheat_quicksave", {"Key.F5"}}, {"debug_switches", {"Key.F1", "Key.F2"}}}));
			EXPECT_EQ(context.FindButtonActions(Dummy_MousePan), nullptr);
			EXPECT_EQ(root_.Read("Save/debug_controls.cfg"), "version = 1.0\ncheat_quicksave = Key.F12\n");
			EXPECT_FALSE(std::filesystem::exists(root_.Path() / "Save/controls.cfg"));

			// A file the bundle lacks is no failure for the caller: the action table stays empty
			// and a warning is logged.
			InputContext missing("nothing", "nothing.cfg");
			missing.LoadFromBundle();
			EXPECT_TRUE(missing.GetActionTable().empty());
			EXPECT_TRUE(log_.Contains("WARNING: No Controls/nothing.cfg in the bundle; nothing bound"));
		}
	}
}
