#pragma once

#include "Common/UserInterface/OptionsMenuItem.h"

#include <functional>
#include <string>

namespace vek
{
	class Button;

	// A row with an on and off button, its child "button_item", whose toggled
	// flag is the setting. Without allowSwitchOff an activation of a switched
	// on toggle does nothing (one of a group of exclusive choices).
	class OptionsToggle : public OptionsMenuItem
	{
	public:
		OptionsToggle(MenuComponents& components, SpriteManager& spriteManager, const std::string& headerTextKey,
			const std::string& descriptionKey, const std::string& spriteName, std::function<bool()> getValue,
			std::function<void(bool)> setValue);
		~OptionsToggle() override;

		void Update(UpdateContext& context) override;
		void RefreshFromSetting() override;
		// Flips the button and writes the new state.
		void OnButtonActivated();

		bool allowSwitchOff = true;
		// Not owned.
		Button* button = nullptr;
		std::function<bool()> getValue;
		std::function<void(bool)> setValue;
	};
}
