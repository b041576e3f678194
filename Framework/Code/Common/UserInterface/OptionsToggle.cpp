/*
 * Keeps an on and off button in step with a boolean setting: RefreshFromSetting copies the setting
 * into the button, and an activation flips the button and passes the new state to the setter.
 */
#include "Common/UserInterface/OptionsToggle.h"

#include "Common/UserInterface/Button.h"

namespace vek
{
	OptionsToggle::OptionsToggle(MenuComponents& menuComponents, SpriteManager& spriteManager,
		const std::string& headerTextKey, const std::string& newDescriptionKey, const std::string& spriteName,
		std::function<bool()> getter, std::function<void(bool)> setter)
		: OptionsMenuItem(menuComponents, spriteName, headerTextKey, newDescriptionKey, spriteManager),
		  getValue(std::move(getter)), setValue(std::move(setter))
	{
		const std::shared_ptr<Button> child = RequireChild<Button>("button_item");
		if (!child)
			return;
		item = child;
		button = child.get();
		// The callback holds a plain pointer to this row, so the button must not be activated
		// after the row is destroyed.
		button->onActivate = [this] { OnButtonActivated(); };
	}

	OptionsToggle::~OptionsToggle() = default;

	void OptionsToggle::Update(UpdateContext& context)
	{
		if (button != nullptr)
			button->frozen = frozen;
		OptionsMenuItem::Update(context);
	}

	void OptionsToggle::RefreshFromSetting()
	{
		if (button != nullptr && getValue)
			button->toggled = getValue();
	}

	void OptionsToggle::OnButtonActivated()
	{
		// With allowSwitchOff false, activating a button that is already on returns here, and the
		// setter is not called.
		if (button == nullptr || (!allowSwitchOff && button->toggled))
			return;
		// Flipped first, because the setter is given the button's new state.
		button->toggled = !button->toggled;
		if (setValue)
			setValue(button->toggled);
	}
}
