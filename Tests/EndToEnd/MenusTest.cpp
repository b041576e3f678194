#include "Common/Engine/Overlay/Notifications.h"
#include "Common/Engine/Data/SettingsHandler.h"
#include "Common/UserInterface/Label.h"
#include "Game/UI/SaveNotification.h"
#include "Menus/MainMenu.h"
#include "Menus/Menus.h"
#include "Menus/OptionsMenu.h"
#include "ProgramDriver.h"
#include "SaveStages.h"
#include "Stages.h"
#include "Support/FrontEndStates.h"
#include "Support/ProgramScreen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		namespace fs = std::filesystem;
		using namespace test;

		// The options screen of the front end while it is the menus' screen.
		OptionsMenu* ShownOptions()
		{
			Menus* menus = ActiveMenus();
			return menus != nullptr ? dynamic_cast<OptionsMenu*>(menus->currentMenu.get()) : nullptr;
		}

		bool SettingOn(const char* name)
		{
			const SettingsHandler* settings = SettingsHandler::Instance();
			return settings != nullptr && settings->GetBool(name);
		}

		// The saved player's options from the main menu: each category,
		// walked down the list, shows its own description; the game's first
		// option, "menu_options_disable_flashing", turned on; closing shows
		// the settings' save notice and "settings.xml" holds the option.
		TEST(Menus, EachOptionsCategoryDescribesItselfAndAChangedOptionIsSavedOnClosing)
		{
			const std::optional<fs::path> resume = FolderOf("VEK_RESUME_FOLDER");
			const std::optional<fs::path> folder = FolderOf("VEK_MENUS_FOLDER");
			if (!resume || !folder)
				GTEST_SKIP() << "runs as CTest's end_to_end_menus, after end_to_end_save";
			ASSERT_TRUE(fs::exists(*resume / "Documents")) << "nothing saved in " << *resume;
			CopyTheSavedFolder(*resume, *folder);
			ProgramDriver driver(OnTheFolder(*folder));

			std::vector<std::string> described;
			bool noticeShown = false;
			const int code = driver.Run([&](ProgramDriver& d) {
				const auto mainButtons = []() -> const std::vector<std::shared_ptr<Button>>* {
					const MainMenu* main = ShownMainMenu();
					return main != nullptr ? &main->buttons : nullptr;
				};
				if (!ThroughTheStartUpScreens(d) || !d.Reach(MainMenuStage) ||
					!SelectByKey(d, "the main menu", "main_menu_options", mainButtons) || !d.Press("menu_accept") ||
					!d.Reach({"the options", [] { return ShownOptions() != nullptr && ShownOptions()->currentCategory == 0; },
						nullptr}))
					return;
				const std::vector<std::string> keys = d.Probe<std::vector<std::string>>([] {
														   std::vector<std::string> all;
														   for (const OptionsCategory& category : ShownOptions()->categories)
															   all.push_back(category.descriptionKey);
														   return all;
													   }).value_or(std::vector<std::string>{});
				for (std::size_t index = 0; index < keys.size(); ++index)
				{
					const auto shows = [index, key = keys[index]] {
						const OptionsMenu* menu = ShownOptions();
						return menu != nullptr && menu->currentCategory == std::int32_t(index) && !menu->optionsFocused &&
							menu->descriptionLabel != nullptr && menu->descriptionLabel->textKey == key;
					};
					const auto lit = [](const Screenshot& shot) {
						return LitShare(shot, CanvasToWindow(ShownOptions()->descriptionLabel->screenRect), 40,
							"the category's description");
					};
					if (!d.Reach({"the description of " + keys[index], shows, lit}))
						return;
					described.push_back(keys[index]);
					if (index + 1 < keys.size() && !d.Press("menu_down"))
						return;
				}
				for (std::size_t up = 1; up < keys.size(); ++up)
					if (!d.Press("menu_up"))
						return;
				// Into the game's category, whose first option is the flashing.
				if (!d.Reach({"the game's category again",
						[] { return ShownOptions() != nullptr && ShownOptions()->currentCategory == 0; }, nullptr}) ||
					!d.Press("menu_accept") ||
					!d.Reach({"the flashing option",
						[] {
							const OptionsMenu* menu = ShownOptions();
							return menu != nullptr && menu->optionsFocused && menu->descriptionLabel != nullptr &&
								menu->descriptionLabel->textKey == "menu_options_disable_flashing_desc";
						},
						nullptr}) ||
					!d.Press("menu_accept") ||
					!d.Reach({"the flashing turned off", [] { return SettingOn("Game.DisableFlashing"); }, nullptr}))
					return;
				const auto watch = d.Watch([&noticeShown] {
					for (const Notifications::Placed& placed : Notifications::Shown(fpRect{0, 0, 1280, 720}, 0))
						if (const auto* notice = dynamic_cast<const SaveNotification*>(placed.notification.get());
							notice != nullptr && notice->GetTextKey() == "notification_saving_settings")
							noticeShown = true;
				});
				// The main menu comes back with the options button selected.
				if (!d.Press("menu_cancel") || !d.Press("menu_cancel") ||
					!d.Reach({"back in the main menu", [] { return ShownMainMenu() != nullptr; }, nullptr}) ||
					!d.Reach({"the settings' save notice",
						[&noticeShown] { return noticeShown; }, nullptr}))
					return;
				LeaveTheProgram(d);
			});
			EXPECT_EQ(code, 0);
			ASSERT_FALSE(driver.Failed());
			EXPECT_EQ(described.size(), 5u) << "the five categories, game to input";
			EXPECT_TRUE(noticeShown);
			std::string settings;
			for (fs::recursive_directory_iterator it(*folder / "Documents"), end; it != end; ++it)
				if (it->path().filename() == "settings.xml")
					settings = ReadText(it->path());
			const std::size_t line = settings.find("Game.DisableFlashing");
			ASSERT_NE(line, std::string::npos) << "settings.xml holds the flashing option:\n" << settings;
			const std::string rest = settings.substr(line, settings.find('\n', line) - line);
			EXPECT_TRUE(rest.find("Value=\"1\"") != std::string::npos || rest.find("Value=\"true\"") != std::string::npos)
				<< rest;
			ExpectACleanLog(driver);
		}
	}
}
