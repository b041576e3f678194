#pragma once

#include "Common/UserInterface/Menu.h"
#include "Game/Menus/GameMenus.h"
#include "Menus/IndicatorBarEntry.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class Button;
	class CollectiblesScreen;
	class GameComponents;
	class GameMenuScreen;
	class IndicatorBar;
	class InventoryScreen;
	class Label;
	class MapScreen;
	class MenuHandler;
	class OptionsMenu;
	class ScreenTutorial;
	class SystemMenuScreen;
	class ToolsScreen;

	// The pause menu and the workbench shop over the running world: the menu
	// "game_menus" of "UI/game_menus" with five screens, one of them in the
	// screen area at a time, a row of tab buttons, the prompt bar and the
	// information panel "game_menus_secondary". The menu handler opens it in
	// a mode, closes it, feeds it input, updates and draws it; the system
	// screen can put the options sub-menu over it, which then alone takes
	// input, update and drawing.
	class GameMenusUI : public Menu, public GameMenus
	{
	public:
		static constexpr const char* LayoutName = "UI/game_menus";

		explicit GameMenusUI(GameComponents& components);
		~GameMenusUI() override;

		void Open(int mode) override;
		void Close() override;
		bool IsShown() const override { return open; }
		bool LetsWorldRun() const override;
		// The options sub-menu keeps the world in view, undimmed while a video
		// option is selected.
		bool HasWorldPage() const override { return optionsMenu != nullptr; }
		bool WorldPageKeepsUndimmed() const override;
		bool HandleInput(UserInput& input) override;
		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;
		// The map screen's model opens with the teleporter the player stands at.
		void PreselectTeleporter(const std::string& teleporter) override;
		ObjectiveList* GetObjectiveList() override;
		bool MapRefusesClose() const override;
		bool TakeMapCloseRequest() override;

		// A type of NoScreen or more removes the visible screen and shows none.
		void ShowScreen(int type);
		std::shared_ptr<GameMenuScreen> GetCurrentScreen() const;
		std::shared_ptr<GameMenuScreen> GetScreen(int type) const;
		bool IsWorkbenchScreenShown() const;

		void ShowInformation(const std::string& information, const std::string& sub, const std::string& prompt);
		void HideInformation();
		// The menus' own prompts (the back prompt, but on the quest map), then the given ones.
		void RefreshPrompts();
		void SetPrompts(const IndicatorBarEntry& entry);
		void SetPrompts(const IndicatorBarEntry& first, const IndicatorBarEntry& second);
		void SetPrompts(const std::vector<IndicatorBarEntry>& entries);
		// The tools screen's tab: the button of the shown tab is drawn on top.
		void SetWorkbenchTabButtons(bool toolsShown);
		// The in-game options over the menus, until they report themselves closed.
		void OpenOptions();

		GameComponents* gameComponents;
		std::shared_ptr<Menu> secondaryMenu;
		MenuItem* screenArea = nullptr;
		Label* informationLabel = nullptr;
		Label* informationSubLabel = nullptr;
		Label* promptLabel = nullptr;
		IndicatorBar* indicatorBar = nullptr;
		MenuItem* previousTabIndicator = nullptr;
		MenuItem* nextTabIndicator = nullptr;
		std::shared_ptr<Button> cogsTabButton;
		std::shared_ptr<Button> toolsTabButton;
		// Each an empty screen until its own screen is written.
		std::shared_ptr<InventoryScreen> inventoryScreen;
		std::shared_ptr<ToolsScreen> toolsScreen;
		std::shared_ptr<SystemMenuScreen> systemScreen;
		std::shared_ptr<MapScreen> mapScreen;
		std::shared_ptr<CollectiblesScreen> collectiblesScreen;
		std::array<std::shared_ptr<Button>, 5> tabButtons;
		std::array<int, 5> tabScreens{Map, Inventory, Tools, Collectibles, System};
		// Index of "button_tab_map" among the children when built, -1 without it.
		int firstTabIndex = -1;
		int currentScreen = NoScreen;
		int openMode = Normal;
		std::unique_ptr<OptionsMenu> optionsMenu;
		// The build's version text, which the options show without a version label.
		std::string versionText;
		// The sub-menu reported itself closed: the next update destroys it.
		bool closeOptions = false;
		bool open = false;
		// "workbenchFake" ("game cheats") keeps the workbench tab buttons
		// hidden; "hideMenuTabIndicators" ("game debug") the tab arrows.
		struct DebugSwitches
		{
			bool workbenchFake = false;
			bool hideMenuTabIndicators = false;
		} debugSwitches;

	private:
		MenuHandler* Handler() const;
		ScreenTutorial* Tutorial() const;
		void EndTutorial() const;
		void SetupTabButton(int position, const char* childName, int type);
		void PlaceTabButton(const std::shared_ptr<Button>& button, bool onTop);
		void OnWorkbenchTab(int tab);
		std::shared_ptr<GameMenuScreen> MakeScreen(const std::shared_ptr<GameMenuScreen>& screen);
	};
}
