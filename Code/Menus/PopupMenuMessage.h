#pragma once

#include "Common/Engine/Popup.h"
#include "Common/UserInterface/Menu.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vek
{
	class Button;
	class Label;

	// The message card without buttons: "message_menu" of "Menus/popups",
	// whose child "message_menu_card" holds the title and the body (literal
	// texts) in the body label of the button count.
	class MenuMessage : public Menu
	{
	public:
		static constexpr const char* LayoutName = "Menus/popups";

		MenuMessage(MenuComponents& components, const std::string& title, const std::string& body,
			std::int32_t buttonCount);
	};

	// The buttons of a popup card: "message_menu_sub" of
	// "Menus/popups_platform" with "button_ok" for one button, "button_yes"
	// (the first, answer 0) and "button_no" (the second, answer 1) for two.
	// A countdown freezes the first button (and with countdownBothButtons the
	// second) and shows the seconds left after its text.
	class PopupMenuMessageSub : public Menu
	{
	public:
		static constexpr const char* LayoutName = "Menus/popups_platform";

		PopupMenuMessageSub(MenuComponents& components, const PopupPtr& popup);
		~PopupMenuMessageSub() override;

		void Update(UpdateContext& context) override;
		// Whether the answer may be given now: 0 needs a usable first (or
		// only) button, anything else a usable second one.
		bool IsAllowed(std::int32_t result) const;

		std::function<void(std::int32_t result)> answer;
		PopupPtr popup;
		std::shared_ptr<Button> okButton;
		std::shared_ptr<Button> yesButton;
		std::shared_ptr<Button> noButton;
		// Seconds the countdown still runs; -1 before the popup is read.
		float lockTimer = -1.0f;

	private:
		// The button's label: its key, or during the countdown "%1% (%2%)" of
		// the key's line and the seconds left rounded up.
		void ShowCountdown(Button& button, const std::string& key, bool running);
	};

	// A popup as a card with its button menu over the dimmed screen.
	class PopupMenuMessage : public MenuMessage
	{
	public:
		PopupMenuMessage(const PopupPtr& popup, MenuComponents& components);
		~PopupMenuMessage() override;

		// The buttons first; then "menu_accept" or "menu_cancel" answers the
		// popup's backResult with the cancel sound.
		bool HandleInput(UserInput& input) override;
		void Update(UpdateContext& context) override;
		// The dim (black at 0.8 of dim), the card, then the buttons.
		void Draw(DrawContext& context) override;
		void PlayOutro() override;

		// Sets the result and closes the popup, when the answer is allowed and
		// the popup is still open.
		void OnButton(std::int32_t result);

		PopupPtr popup;
		std::shared_ptr<PopupMenuMessageSub> buttonMenu;
		// Rises by 10 a second to 1.
		float dim = 0.0f;
	};
}
