#pragma once

#include <cstdint>
#include <memory>

namespace vek
{
	class GameComponents;
	class GameMenus;
	class ScreenTutorial;
	struct UpdateContext;
	struct UserInput;

	// Keeps the in-game menus, embedded in the game world: the active menu,
	// the game menus and the tutorial screen. Its calls take and change
	// nothing until the menus are written.
	class MenuHandler
	{
	public:
		MenuHandler();
		~MenuHandler();
		MenuHandler(const MenuHandler&) = delete;
		MenuHandler& operator=(const MenuHandler&) = delete;

		// Creates the game menus and the tutorial screen.
		void Init(const std::shared_ptr<GameComponents>& components);
		// The unscaled step.
		void Update(const UpdateContext&) {}
		bool HandleInput(UserInput&) { return false; }
		// Opens the game menus, or closes them when they are open.
		void ToggleGameMenus() {}
		// Opens the game menus in the mode (GameMenus::Open's).
		void OpenGameMenus(int mode);
		// The player's death: an open game menu is closed (the menus stay
		// made, only no longer the active one).
		void CloseActiveMenu() { activeMenu.reset(); }

		// The hint the menus show next (3: a collectible was found) and how
		// long it stays, in seconds.
		int32_t hintState = 0;
		float hintTime = 0.0f;
		// Set (with the timer at 0) by the game while the HUD's inventory row
		// shows its full warning.
		bool inventoryFull = false;
		float inventoryFullTimer = 0.0f;

		// Released in this order when the world goes.
		std::shared_ptr<GameMenus> activeMenu;
		std::shared_ptr<GameMenus> gameMenus;
		std::shared_ptr<ScreenTutorial> screenTutorial;
	};
}
