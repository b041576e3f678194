#pragma once

#include "Menus/DynamicMenu.h"

#include <functional>
#include <memory>

namespace vek
{
	class Label;
	struct LogoFade;

	// The front end's first menu, "menu_main" of "Menus/main_menus": start,
	// options, extras and, when the default menu definition's "MainMenuExit"
	// is on, exit, fading in over 0.2 s. The front end sets the callbacks; an
	// empty one does nothing. Every input is swallowed during the outro.
	class MainMenu : public DynamicMenu
	{
	public:
		static constexpr const char* LayoutName = "Menus/main_menus";
		static constexpr float FadeTime = 0.2f;

		MainMenu(MenuComponents& components, LogoFade* logoFade);
		~MainMenu() override;

		bool HandleInput(UserInput& input) override;

		std::function<void()> onStart;
		std::function<void()> onOptions;
		std::function<void()> onExtras;
		std::function<void()> onExit;
		LogoFade* logoFade;
		// "label_version", when the layout has it; the menu writes nothing into it.
		std::shared_ptr<Label> versionLabel;
	};
}
