#pragma once

#include "Menus/DynamicMenu.h"

#include <functional>
#include <memory>

namespace vek
{
	class IndicatorBar;
	struct LogoFade;

	// The small list behind the main menu's "extras" ("menu_extras" of
	// "Menus/main_menus"): the contact page and the credits, with a back
	// prompt. The prompt bar lives in a menu of its own
	// ("standalone_indicatorbar"), so that the dynamic column can be laid out
	// without it; that menu sees the input first. The front end sets the
	// callbacks; an empty one does nothing.
	class ExtrasMenu : public DynamicMenu
	{
	public:
		static constexpr const char* LayoutName = "Menus/main_menus";

		ExtrasMenu(MenuComponents& components, LogoFade* logoFade);
		~ExtrasMenu() override;

		// Swallowed during the outro; then the prompt bar, then "menu_cancel",
		// then the buttons.
		bool HandleInput(UserInput& input) override;
		void Update(UpdateContext& context) override;
		// The bar over the buttons.
		void Draw(DrawContext& context) override;

		// The back sound, then onBack.
		void Back();

		std::function<void()> onContact;
		std::function<void()> onCredits;
		std::function<void()> onBack;
		// Kept for the front end; this menu never changes the fade.
		LogoFade* logoFade;
		std::shared_ptr<Menu> barMenu;
		// "indicatorbar_main" of barMenu; null without it.
		IndicatorBar* indicatorBar = nullptr;
	};
}
