#pragma once

#include "Common/UserInterface/Menu.h"

#include <functional>
#include <string>

namespace vek
{
	class Button;
	class IndicatorBar;
	struct LogoFade;

	// The page of the team's links ("menu_contact" of "Menus/main_menus"):
	// one button per link the layout has, each carrying its address from the
	// constants' "Contact", and a back prompt. Opening a link is left to the
	// platform: here it is only logged, so no text from a file ever reaches a
	// shell or a browser.
	class ContactMenu : public Menu
	{
	public:
		static constexpr const char* LayoutName = "Menus/main_menus";

		ContactMenu(MenuComponents& components, LogoFade* logoFade);
		~ContactMenu() override;

		bool HandleInput(UserInput& input) override;

		// The back sound, then onBack.
		void Back();
		// Logs the link at INFO and does nothing else.
		void OpenLink(const std::string& link);

		std::function<void()> onBack;
		// Kept for the front end; this menu never changes the fade.
		LogoFade* logoFade;
		// Each null when the layout lacks it.
		IndicatorBar* indicatorBar = nullptr;
		Button* twitterButton = nullptr;
		Button* facebookButton = nullptr;
		Button* youtubeButton = nullptr;
		Button* websiteButton = nullptr;
		Button* emailButton = nullptr;
	};
}
