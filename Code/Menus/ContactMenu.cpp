/*
 * Wires the contact page's buttons and back prompt to handlers when it is built, then routes
 * input. Both the cancel action and the prompt end in Back, and the link buttons end in OpenLink.
 * Widgets the layout lacks stay null and are skipped.
 */
#include "Menus/ContactMenu.h"

#include "Common/Input/InputHandler.h"
#include "Common/Shared/Log.h"
#include "Common/UserInterface/Button.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Game/Definitions/Constants.h"
#include "Menus/IndicatorBar.h"
#include "Menus/MenuSound.h"

namespace vek
{
	ContactMenu::ContactMenu(MenuComponents& components, LogoFade* logoFade)
		: Menu(components, LayoutName, "menu_contact"), logoFade(logoFade)
	{
		indicatorBar = dynamic_cast<IndicatorBar*>(FindChildPtr("indicatorbar_bot"));
		if (indicatorBar != nullptr)
			indicatorBar->SetEntries(IndicatorBarEntry("menu_cancel", "back", [this] { Back(); }));

		// Stands in when no constants are loaded; the table below refers to its strings, so it
		// must outlive the loop.
		const Constants::Contact none;
		const Constants::Contact& contact = Constants::Current != nullptr ? Constants::Current->contact : none;
		const struct
		{
			const char* name;
			Button** button;
			const mapped_const_string_ref& link;
		} links[] = {
			{"button_twitter", &twitterButton, contact.twitter},
			{"button_facebook", &facebookButton, contact.facebook},
			{"button_youtube", &youtubeButton, contact.youtube},
			{"button_website", &websiteButton, contact.website},
			{"button_email", &emailButton, contact.email},
		};
		for (const auto& link : links)
		{
			*link.button = dynamic_cast<Button*>(FindChildPtr(link.name));
			if (*link.button == nullptr)
				continue;
			(*link.button)->onActivate = [this, target = link.link.ToStdString()] { OpenLink(target); };
		}
		TrackCustomScale();
	}

	ContactMenu::~ContactMenu() = default;

	bool ContactMenu::HandleInput(UserInput& input)
	{
		// Input is swallowed during the outro, so Back cannot run a second time while the menu
		// closes.
		if (IsPlayingOutro())
			return true;
		// Checked before the base class, so cancel does not reach the child widgets.
		if (InputHandler::WasActionPressed(input, "menu_cancel"))
		{
			Back();
			return true;
		}
		return Menu::HandleInput(input);
	}

	void ContactMenu::Back()
	{
		PlayMenuSound(*components, components->sounds.cancel);
		if (onBack)
			onBack();
	}

	void ContactMenu::OpenLink(const std::string& link)
	{
		VEK_LOG_INFO("Contact link chosen: " << link);
	}
}
