#pragma once

#include "Common/Engine/Popup.h"

#include <memory>

namespace vek
{
	class Menu;
	class MenuComponents;
	struct DrawContext;
	struct UpdateContext;
	struct UserInput;

	// Shows the queued popups one at a time, oldest first: it takes the first
	// entry of the popup list once no other popup is on screen and nothing
	// holds it back (presentHold), shows it as a message card that takes all
	// input, closes it when its owner asks (closeRequested), keeps a closed one
	// up for its minimumTime, then takes it off the list while the card plays
	// its outro; the next one is taken after that outro. A popup with an
	// image shows as the image popup. The front end owns one host and the
	// game object another; the calls are virtual so that tests can put a
	// recording stand-in in its place. Main thread.
	class PopupMenu
	{
	public:
		explicit PopupMenu(const std::shared_ptr<MenuComponents>& components);
		virtual ~PopupMenu();
		PopupMenu(const PopupMenu&) = delete;
		PopupMenu& operator=(const PopupMenu&) = delete;

		// The unscaled step.
		virtual void Update(const UpdateContext& time);
		// While a popup is shown every input is taken; it reaches the card
		// unless the popup is inputLocked or the card plays its outro.
		virtual bool HandleInput(UserInput& input);
		virtual void Draw(DrawContext& view);
		// A card is on screen (its outro included).
		virtual bool IsOpen() const { return popupMenu != nullptr; }

		std::shared_ptr<MenuComponents> components;
		// The popup shown, until it is taken off the list.
		PopupPtr popup;
		std::shared_ptr<Menu> popupMenu;
	};
}
