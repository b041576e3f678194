/*
 * Pairs a column of buttons with a second menu that holds the prompt bar, and passes input,
 * updates and drawing to both. The bar's prompt and the cancel action both end in Back(), while
 * each button calls a callback that the owner may set later.
 */
#include "Menus/ExtrasMenu.h"

#include "Common/Input/InputHandler.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Menus/IndicatorBar.h"
#include "Menus/MenuSound.h"

namespace vek
{
	namespace
	{
		// Looked up at the press, so that callbacks set after building count.
		std::function<void()> Calls(const std::function<void()>& callback)
		{
			// The lambda keeps a reference to the menu's own member, not a copy, so it must not be
			// called once the menu is gone.
			return [&callback] {
				if (callback)
					callback();
			};
		}
	}

	ExtrasMenu::ExtrasMenu(MenuComponents& components, LogoFade* logoFade)
		: DynamicMenu(components, LayoutName, "menu_extras"), logoFade(logoFade)
	{
		barMenu = std::make_shared<Menu>(components, LayoutName, "standalone_indicatorbar");
		barMenu->TrackCustomScale();
		indicatorBar = dynamic_cast<IndicatorBar*>(barMenu->FindChildPtr("indicatorbar_main"));
		if (indicatorBar != nullptr)
			indicatorBar->SetEntries(IndicatorBarEntry("menu_cancel", "back", [this] { Back(); }));
		AddButton("menu_contact", Calls(onContact));
		AddButton("menu_credits", Calls(onCredits));
		LayoutButtons();
		selection->SelectFirst();
	}

	ExtrasMenu::~ExtrasMenu() = default;

	bool ExtrasMenu::HandleInput(UserInput& input)
	{
		if (IsPlayingOutro())
			return true;
		if (barMenu->HandleInput(input))
			return true;
		// Still goes back when the bar did not take the press, as when its layout has no
		// "indicatorbar_main".
		if (InputHandler::WasActionPressed(input, "menu_cancel"))
		{
			Back();
			return true;
		}
		return Menu::HandleInput(input);
	}

	void ExtrasMenu::Update(UpdateContext& context)
	{
		DynamicMenu::Update(context);
		barMenu->Update(context);
	}

	void ExtrasMenu::Draw(DrawContext& context)
	{
		DynamicMenu::Draw(context);
		barMenu->Draw(context);
	}

	void ExtrasMenu::Back()
	{
		PlayMenuSound(*components, components->sounds.cancel);
		if (onBack)
			onBack();
	}
}
