#include "Game/Menus/MenuHandler.h"

#include "Game/Menus/GameMenus.h"
#include "Game/Menus/ScreenTutorial.h"

namespace vek
{
	MenuHandler::MenuHandler() = default;

	// The tutorial screen, the game menus, then the active menu.
	MenuHandler::~MenuHandler()
	{
		screenTutorial.reset();
		gameMenus.reset();
		activeMenu.reset();
	}

	void MenuHandler::Init(const std::shared_ptr<GameComponents>&)
	{
		gameMenus = std::make_shared<GameMenus>();
		screenTutorial = std::make_shared<ScreenTutorial>();
	}

	void MenuHandler::OpenGameMenus(int mode)
	{
		if (gameMenus)
			gameMenus->Open(mode);
	}
}
