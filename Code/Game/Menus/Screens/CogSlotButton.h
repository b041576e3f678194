#pragma once

#include "Common/UserInterface/Button.h"

#include <cstdint>

namespace vek
{
	class DynamicImage;
	class SpriteManager;
	class UpgradeDefinition;

	// One cog of an upgrade on the tools screen's cogs tab. The frame shows
	// whether the cog is slotted and what it costs ("filled_2", "empty_0");
	// a locked slot shows "locked" whatever the button's state.
	class CogSlotButton : public Button
	{
	public:
		// Built from "blueprint_cog_slot" for a blueprint slot, else "cog_slot".
		CogSlotButton(SpriteManager* sprites, MenuComponents& components, MenuItem* parent,
			const UpgradeDefinition& parentUpgrade, const UpgradeDefinition& cog, bool isBlueprintSlot);
		~CogSlotButton() override;

		void UpdateLook() override;
		// The frame's label from the fill and the cost.
		void UpdatePanel();

		std::int32_t markerId = 0;
		const UpgradeDefinition* cog = nullptr;
		const UpgradeDefinition* parentUpgrade = nullptr;
		DynamicImage* icon = nullptr;
		MenuItem* panel = nullptr;
		bool isBlueprintSlot = false;
		bool filled = false;
		std::int32_t cogCost = 1;
		bool locked = false;

	private:
		// The locked look on screen, and whether focused; it is applied again
		// only when that changes or a new look is forced.
		bool lockedShown_ = false;
		bool lockedFocused_ = false;
	};
}
