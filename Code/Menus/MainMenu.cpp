/*
 * Builds the front end's first menu: the constructor adds the buttons, lays them out, selects the
 * first and starts the fade, and HandleInput then passes input on except during the outro.
 */
#include "Menus/MainMenu.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/UserInterface/Label.h"
#include "Game/Definitions/MenuDefinition.h"

namespace vek
{
	namespace
	{
		std::function<void()> Calls(const std::function<void()>& callback)
		{
			// Captured by reference because the owner sets the callbacks after the constructor has
			// made the buttons; a copy taken here would stay empty.
			return [&callback] {
				if (callback)
					callback();
			};
		}
	}

	MainMenu::MainMenu(MenuComponents& components, LogoFade* logoFade)
		: DynamicMenu(components, LayoutName, "menu_main"), logoFade(logoFade)
	{
		versionLabel = std::dynamic_pointer_cast<Label>(FindChild("label_version"));
		AddButton("main_menu_start", Calls(onStart));
		AddButton("main_menu_options", Calls(onOptions));
		AddButton("main_menu_extras", Calls(onExtras));
		if (DefinitionTable<MenuDefinition>::Instance().GetDefault().mainMenuExit)
			AddButton("main_menu_exit", Calls(onExit));
		LayoutButtons();
		selection->SelectFirst();

		// Keeps the fraction already faded: 0.1 of 0.4 s becomes 0.05 of 0.2 s.
		fadeElapsed = fadeDuration != 0.0f ? fadeElapsed / fadeDuration * FadeTime : 0.0f;
		fadeDuration = FadeTime;
		alpha = fadeElapsed / FadeTime;
		fadeIn = true;
		UpdateContext still;
		Update(still);
	}

	MainMenu::~MainMenu() = default;

	bool MainMenu::HandleInput(UserInput& input)
	{
		if (IsPlayingOutro())
			return true;
		return Menu::HandleInput(input);
	}
}
