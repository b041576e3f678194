#include "Common/Engine/ConfigFile.h"
#include "Common/Input/InputContext.h"
#include "Common/Shared/StringTools.h"
#include "Posix/Engine/FileHandler.h"

#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		std::vector<std::string> FileLines(const std::string& path)
		{
			std::ifstream in(path, std::ios::binary);
			std::ostringstream text;
			text << in.rdbuf();
			std::vector<std::string> lines = SplitLines(text.str());
			while (!lines.empty() && lines.back().empty())
				lines.pop_back();
			return lines;
		}

		class BundleControlsTest : public ::testing::Test
		{
		protected:
			BundleControlsTest() { FileHandler::Initialize(VEK_BUNDLE_DIR, save_.String()); }

			test::LogCapture log_;
			test::TempFolder save_;
		};

		// The controls the game ships, loaded as start-up loads them.
		TEST_F(BundleControlsTest, EveryLineOfTheDefaultControlsParses)
		{
			InputContext controls("controls", "controls.cfg");
			controls.Load();
			EXPECT_FALSE(log_.Contains("Unknown button: "));
			EXPECT_FALSE(log_.Contains("ERROR") || log_.Contains("WARNING")) << ::testing::PrintToString(log_.Lines());
			EXPECT_EQ(controls.GetConfig()->GetVersion().first, 1);

			// Each key line is a sensitivity or binds every button it lists.
			const ConfigFile& config = *controls.GetConfig();
			std::string key;
			std::string value;
			int bindingLines = 0;
			for (std::size_t i = 0; i < config.GetLineCount(); ++i)
			{
				if (!config.GetLine(i, value, key) || key.starts_with('#'))
					continue;
				std::vector<std::string> pieces;
				SplitStringInto(pieces, value, ",");
				if (key.starts_with("Sensitivity:"))
				{
					EXPECT_NE(controls.FindSensitivity(AxisFromName(key.substr(12))), nullptr) << key;
					continue;
				}
				++bindingLines;
				const auto it = controls.GetActionTable().find(std::string_view(key));
				ASSERT_NE(it, controls.GetActionTable().end()) << key;
				EXPECT_EQ(it->second.size(), pieces.size()) << key;
			}
			EXPECT_GT(bindingLines, 20);

			// What the menus and the player read is bound on the keyboard or mouse
			// and on the gamepad.
			const char* played[] = {"menu_up", "menu_down", "menu_left", "menu_right", "menu_accept", "menu_cancel",
				"menu_pause", "cancel_or_pause", "menu_next_tab", "menu_previous_tab", "menu_discard", "menu_info",
				"menu_switch_screen", "menu_map_zoom", "menu_map_quick_jump", "menu_map_secondary_up",
				"menu_map_secondary_down", "menu_map_secondary_left", "menu_map_secondary_right", "skip", "move_left",
				"move_right", "move_up", "move_down", "jump", "run", "interact", "talk_to_buddy", "tool_pickaxe",
				"tool_pressurebomb", "tool_jackhammer", "tool_hook"};
			for (const char* action : played)
			{
				std::vector<std::string> buttons;
				controls.GetButtonsForAction(action, buttons);
				EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(), IsGamepadButtonName)) << action;
				EXPECT_TRUE(std::any_of(buttons.begin(), buttons.end(), [](const std::string& b) {
					return !IsGamepadButtonName(b);
				})) << action;
			}
			// A key-binding row clears its key on "menu_info" while the options
			// menu's prompt for it shows the discard buttons: the same buttons,
			// so the prompt names what the row answers to.
			std::vector<std::string> discard;
			std::vector<std::string> info;
			controls.GetButtonsForAction("menu_discard", discard);
			controls.GetButtonsForAction("menu_info", info);
			EXPECT_EQ(info, discard);

			std::vector<std::string> pointer;
			controls.GetButtonsForAction("mouse_left", pointer);
			EXPECT_EQ(pointer, std::vector<std::string>{"Mouse.Left"});

			// In a talk the accept buttons go on to the next line: a skip on
			// them would end the whole talk at the second line.
			std::vector<std::string> skip;
			controls.GetButtonsForAction("skip", skip);
			for (const char* action : {"menu_accept", "jump"})
			{
				std::vector<std::string> buttons;
				controls.GetButtonsForAction(action, buttons);
				for (const std::string& button : buttons)
					EXPECT_EQ(std::count(skip.begin(), skip.end(), button), 0) << button << " skips and " << action;
			}
		}

		// The shipped file is written as Save writes it, so saving it unchanged
		// gives it back line for line.
		TEST_F(BundleControlsTest, SavingTheDefaultsUnchangedReproducesThem)
		{
			InputContext controls("controls", "controls.cfg");
			controls.Load();
			ASSERT_TRUE(controls.Save());
			EXPECT_EQ(FileLines(save_.String() + "/controls.cfg"),
				FileLines(std::string(VEK_BUNDLE_DIR) + "/Controls/default_controls.cfg"));
		}

		TEST_F(BundleControlsTest, GamepadMappingDefaultsLoad)
		{
			auto mappings = ConfigFile::Load("gamepads.cfg", InputContext::DefaultsFolder);
			EXPECT_EQ(mappings->GetVersion(), (std::pair<int, int>{1, 0}));
			EXPECT_TRUE(log_.Contains("Could not load config, reverting to default."));
			EXPECT_FALSE(FileLines(save_.String() + "/gamepads.cfg").empty());
		}
	}
}
