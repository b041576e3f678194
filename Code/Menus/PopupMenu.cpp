/*
 * Update drives the whole cycle: it builds a card for the front popup, steps it, watches the
 * popup's flags and drops the card once that has closed. HandleInput and Draw only pass on to the
 * card. popup is let go when the outro starts but popupMenu stays until it ends, so in between the
 * card still draws while input goes past it.
 */
#include "Menus/PopupMenu.h"

#include "Common/Engine/UpdateContext.h"
#include "Menus/PopupImageMenu.h"
#include "Menus/PopupMenuMessage.h"

#include <boost/pointer_cast.hpp>

namespace vek
{
	PopupMenu::PopupMenu(const std::shared_ptr<MenuComponents>& components) : components(components) {}

	PopupMenu::~PopupMenu() = default;

	void PopupMenu::Update(const UpdateContext& time)
	{
		if (!popupMenu && components)
		{
			std::vector<boost::shared_ptr<AbstractPopup>>& popups = GetPopups();
			if (!popups.empty() && popups.front()->presentHold == 0)
			{
				// The copy keeps the popup alive while RemovePopup changes the list. An entry that
				// is no BasicPopup is taken off unshown, so it cannot block the queue.
				const boost::shared_ptr<AbstractPopup> first = popups.front();
				popup = boost::dynamic_pointer_cast<BasicPopup>(first);
				if (popup && !popup->image.empty())
					popupMenu = std::make_shared<PopupImageMenu>(*components, popup);
				else if (popup)
					popupMenu = std::make_shared<PopupMenuMessage>(popup, *components);
				else
					RemovePopup(first);
			}
		}
		if (!popupMenu)
			return;

		UpdateContext step = time;
		popupMenu->Update(step);
		if (popup)
		{
			if (popup->closeRequested && !popup->closed)
				popup->Close();
			if (popup->closed && popup->minimumTime <= 0.0f)
			{
				popupMenu->PlayOutro();
				RemovePopup(popup);
				popup.reset();
			}
			else if (popup->minimumTime > 0.0f)
			{
				popup->minimumTime -= time.timeStep;
			}
		}
		if (popupMenu->closed)
			popupMenu.reset();
	}

	bool PopupMenu::HandleInput(UserInput& input)
	{
		if (!popup || !popupMenu)
			return false;
		if (!popup->inputLocked && !popupMenu->closed && !popupMenu->IsPlayingOutro())
			popupMenu->HandleInput(input);
		return true;
	}

	void PopupMenu::Draw(DrawContext& view)
	{
		if (popupMenu)
			popupMenu->Draw(view);
	}
}
