#pragma once

#include <cstdint>
#include <memory>

namespace vek
{
	class GameMenus;
	class MenuComponents;
	class ScreenTutorial;
	struct UpdateContext;
	struct UserInput;

	// The game's one point of contact with the in-game menus, embedded in the
	// game world: which menu is open, the game menus and the tutorial overlay.
	// It opens and closes the menus with their sounds, feeds them input,
	// updates them and keeps the return screen's hold time running while they
	// are closed. Main thread only.
	class MenuHandler
	{
	public:
		MenuHandler();
		~MenuHandler();
		MenuHandler(const MenuHandler&) = delete;
		MenuHandler& operator=(const MenuHandler&) = delete;

		// Keeps the menus and the overlay the game made, and the components
		// whose sound player plays the open and close cues.
		void Init(MenuComponents& components, std::shared_ptr<GameMenus> menus,
			std::shared_ptr<ScreenTutorial> tutorial);
		// The unscaled step, after the popups'.
		void Update(const UpdateContext& context);
		// True when the input was used or a menu is open: open menus swallow all input.
		bool HandleInput(UserInput& input);
		// Closes the open game menus (unless the map refuses), or opens them in
		// the normal mode; each with its sound.
		void ToggleGameMenus();
		// Opens the game menus in the mode (GameMenus::OpenMode) without a
		// sound; over open menus it switches the mode without closing them.
		void OpenGameMenus(int mode);
		// The player's death: the toggle's closing half.
		void CloseActiveMenu();
		bool IsOpen() const;
		// Lets the menus and the overlay go, in the destructor's order.
		void Release();

		// The screen a normal opening shows (GameMenus::ScreenType: 1 while the
		// bag is full, 3 after an artifact) and how long it survives while the
		// menus are closed, in seconds.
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

	private:
		void PlaySound(const char* cue) const;

		MenuComponents* components = nullptr;
	};
}
