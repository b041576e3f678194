/*
 * Opens, closes, updates and feeds input to the game menus and the tutorial laid over them. The
 * menus count as open exactly while activeMenu and gameMenus share one object, and the other
 * methods branch on that. Init must supply the menus before they can open. While they are closed,
 * Update instead runs down the time for which the hinted screen is kept.
 */
#include "Game/Menus/MenuHandler.h"

#include "Common/Audio/ISoundPlayer.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/Input/InputHandler.h"
#include "Common/Shared/Log.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Common/UserInterface/MenuTools.h"
#include "Game/Menus/GameMenus.h"
#include "Game/Menus/ScreenTutorial.h"

namespace vek
{
	MenuHandler::MenuHandler() = default;

	// The tutorial screen, the game menus, then the active menu.
	MenuHandler::~MenuHandler()
	{
		Release();
	}

	void MenuHandler::Release()
	{
		screenTutorial.reset();
		gameMenus.reset();
		// While the menus are open this is the handler's last reference to them.
		activeMenu.reset();
	}

	void MenuHandler::Init(MenuComponents& menuComponents, std::shared_ptr<GameMenus> menus,
		std::shared_ptr<ScreenTutorial> tutorial)
	{
		// Kept as a plain pointer, so the components must outlive their use here.
		components = &menuComponents;
		activeMenu.reset();
		gameMenus = std::move(menus);
		screenTutorial = std::move(tutorial);
	}

	bool MenuHandler::IsOpen() const
	{
		// Without the first test, two null pointers would compare equal and count as open.
		return activeMenu && activeMenu == gameMenus;
	}

	void MenuHandler::PlaySound(const char* cue) const
	{
		if (components && components->soundPlayer)
			components->soundPlayer->Play(cue, 0, fpVector3{}, 1.0f, 1.0f, 0);
	}

	void MenuHandler::ToggleGameMenus()
	{
		if (!gameMenus)
			return;
		if (IsOpen())
		{
			CloseActiveMenu();
			return;
		}
		// Set before Open, so IsOpen is already true while the screen opens.
		activeMenu = gameMenus;
		gameMenus->Open(GameMenus::Normal);
		PlaySound("menu_open");
	}

	void MenuHandler::CloseActiveMenu()
	{
		if (!IsOpen() || gameMenus->MapRefusesClose())
			return;
		// Dropped before Close, so IsOpen is false during it; gameMenus still keeps the object
		// alive.
		activeMenu.reset();
		gameMenus->Close();
		PlaySound("menu_close");
	}

	void MenuHandler::OpenGameMenus(int mode)
	{
		if (!gameMenus)
			return;
		activeMenu.reset();
		activeMenu = gameMenus;
		gameMenus->Open(mode);
	}

	bool MenuHandler::HandleInput(UserInput& input)
	{
		if (screenTutorial && screenTutorial->HandleInput(input))
			return true;
		if (!IsOpen())
			return false;
		if (activeMenu->HandleInput(input))
			return true;
		// Reached only when neither the tutorial nor the menus used the input.
		if (InputHandler::ConsumeActionPressed(input, "menu_pause"))
		{
			ToggleGameMenus();
			InputHandler::ClearActions(input);
		}
		// Asked again because the pause action may just have closed the menus, and a second toggle
		// would reopen them.
		if (IsOpen() && MenuTools::MenuCancelPressed(input))
		{
			ToggleGameMenus();
			InputHandler::ClearActions(input);
		}
		return IsOpen();
	}

	void MenuHandler::Update(const UpdateContext& context)
	{
		// A copy, because the menus and the tutorial take a context they may change.
		UpdateContext step = context;
		if (IsOpen())
		{
			gameMenus->Update(step);
			if (screenTutorial)
				screenTutorial->Update(step);
			// The map asks to close once a teleport has been chosen.
			if (IsOpen() && gameMenus->TakeMapCloseRequest())
				ToggleGameMenus();
			return;
		}
		if (screenTutorial && screenTutorial->IsRunning())
		{
			VEK_LOG_ERROR("Screen tutorial open without active menu.");
			screenTutorial->End();
		}
		// With 0.5 left and steps of 0.2, the third update reaches -0.1 and resets the hint to the
		// map.
		hintTime -= context.timeStep;
		if (hintTime < 0.0f)
		{
			hintTime = 0.0f;
			hintState = GameMenus::Map;
		}
	}
}
