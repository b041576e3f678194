/*
 * Shows a cog slot by picking sprite labels from its state. UpdatePanel draws fill and cost, while
 * UpdateLook either leaves the frame to Button or holds it on a locked label. Code that changes
 * filled or cogCost must call UpdatePanel afterwards.
 */
#include "Game/Menus/Screens/CogSlotButton.h"

#include "Common/UserInterface/DynamicImage.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Menus/Screens/GameMenuScreen.h"

#include <string>

namespace vek
{
	CogSlotButton::CogSlotButton(SpriteManager* sprites, MenuComponents& menuComponents, MenuItem* newParent,
		const UpgradeDefinition& parent, const UpgradeDefinition& slotCog, bool blueprint)
		: Button(menuComponents, newParent, MenuProperties(),
			  LayoutSprite(sprites, blueprint ? "blueprint_cog_slot" : "cog_slot")),
		  cog(&slotCog), parentUpgrade(&parent), isBlueprintSlot(blueprint)
	{
		name = blueprint ? "blueprint_cog_slot" : "cog_slot";
		panel = FindChildPtr("panel_cogslots");
		// Null when the child is missing or is no dynamic image.
		icon = dynamic_cast<DynamicImage*>(FindChildPtr("dynimage_icon"));
		// Shows the defaults, "empty_1".
		UpdatePanel();
	}

	CogSlotButton::~CogSlotButton() = default;

	void CogSlotButton::UpdatePanel()
	{
		if (panel == nullptr || !panel->sprite)
			return;
		panel->GotoLabel(std::string(filled ? "filled" : "empty") + "_" + std::to_string(cogCost));
		panel->InvalidateBounds();
	}

	void CogSlotButton::UpdateLook()
	{
		// Read before look is overwritten below; LookCount stands for a forced refresh.
		const bool forced = look == LookCount;
		if (!locked)
		{
			if (lockedShown_)
			{
				lockedShown_ = false;
				// Forces the normal look, so the locked frame does not linger after unlocking.
				look = LookCount;
			}
			Button::UpdateLook();
			return;
		}
		look = GetLook();
		const bool focused = selected;
		if (!sprite || (!forced && lockedShown_ && focused == lockedFocused_))
			return;
		lockedShown_ = true;
		lockedFocused_ = focused;
		GotoLabel(focused ? "locked_selected" : "locked");
		InvalidateBounds();
	}
}
