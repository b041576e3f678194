#pragma once

#include "Common/UserInterface/MenuItem.h"

#include <cstdint>

namespace vek
{
	class DynamicImage;
	class SpriteManager;
	class UpgradeDefinition;
}

namespace vek::HudWidgets
{
	class IndicatorMenuItem;

	// The HUD slot of a tool with a fixed button: the tool's icon in
	// "dynimage_icon" and the button's glyph in "indicator_button", over the
	// sprite "mapped_tool_slot". A slot whose button has no binding on the
	// current device is neither drawn nor stacked.
	class MappedToolStatusSlot : public MenuItem
	{
	public:
		MappedToolStatusSlot(MenuComponents& components, MenuItem* parent, SpriteManager* source,
			const UpgradeDefinition& upgrade);
		~MappedToolStatusSlot() override;

		// Follows the upgrade's "UseToolFixedButton" on the current device.
		bool HandleInput(UserInput& input) override;
		void Draw(DrawContext& context) override;
		bool IsUnbound() const;
		// The icon of that tier (counting from 1; past the last reads as the last).
		void ShowTier(std::int32_t tier);

		const UpgradeDefinition* upgrade = nullptr;
		std::int32_t shownTier = 0;
		bool enabled = true;
		DynamicImage* icon = nullptr;
		IndicatorMenuItem* button = nullptr;
	};
}
