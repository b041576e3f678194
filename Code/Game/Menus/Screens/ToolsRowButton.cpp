/*
 * Turns the state the tools screen writes into an upgrade row into its icon, texts and animation
 * labels. Refresh sets texts and visibility and ends in UpdateLook, which picks the label of the
 * row's sprite; Update picks the panel's label separately and runs the fade-in. Definition, tier,
 * tab and flags must be set before Refresh, which only reads them. Both sprites remember their
 * last label, and setting look to LookCount forces the row's label to be applied again.
 */
#include "Game/Menus/Screens/ToolsRowButton.h"

#include "Common/Shared/Format.h"
#include "Common/UserInterface/DynamicImage.h"
#include "Common/UserInterface/Label.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Menus/Screens/GameMenuScreen.h"
#include "Menus/MenuLines.h"

#include <algorithm>

namespace vek
{
	namespace
	{
		// An empty name reads as empty text rather than as a missing line.
		std::string TextOf(const mapped_const_string_ref& key)
		{
			return key.empty() ? std::string() : LineOf(key.c_str());
		}

		// Tiers count from 1 and elements from 0, and the index is clamped: with three tiers,
		// tiers 0 and 1 give element 0, tier 2 gives 1 and tier 5 gives 2. The upgrade needs at
		// least one tier, which Refresh ensures by returning early.
		const UpgradeDefinition::Tier& TierRecord(const UpgradeDefinition& upgrade, std::int32_t tier)
		{
			const auto last = static_cast<std::int32_t>(upgrade.tiers.size()) - 1;
			return upgrade.tiers[static_cast<std::size_t>(std::clamp(tier - 1, 0, std::max(last, 0)))];
		}
	}

	ToolsRowButton::ToolsRowButton(SpriteManager* sprites, MenuComponents& menuComponents, MenuItem* newParent)
		: Button(menuComponents, newParent, MenuProperties(), LayoutSprite(sprites, "tools_row"))
	{
		name = "tools_row";
		icon = dynamic_cast<DynamicImage*>(FindChildPtr("dynimage_icon"));
		panel = FindChild("upgradepanel");
		if (panel)
		{
			nameLabel = dynamic_cast<Label*>(panel->FindChildPtr("label_name"));
			tierLabel = dynamic_cast<Label*>(panel->FindChildPtr("label_tier"));
			priceLabel = dynamic_cast<Label*>(panel->FindChildPtr("label_price"));
		}
		noCogModsLabel = dynamic_cast<Label*>(FindChildPtr("label_nocogmods"));
		if (noCogModsLabel != nullptr)
		{
			// Refresh replaces this text on a locked row, so the layout's key is kept to restore
			// it later.
			layoutNoCogModsKey_ = noCogModsLabel->textKey;
			noCogModsLabel->hidden = true;
		}
		indicatorButton = FindChildPtr("indicator_button");
		HideIndicator();
	}

	ToolsRowButton::~ToolsRowButton() = default;

	bool ToolsRowButton::IsMaxed() const
	{
		// The tier is the number of tiers owned, so with three tiers the row is maxed at 3. Below
		// that, element [tier] exists and is the next one to buy.
		return definition != nullptr && tier >= static_cast<std::int32_t>(definition->tiers.size());
	}

	void ToolsRowButton::HideIndicator()
	{
		if (indicatorButton != nullptr)
			indicatorButton->hidden = true;
	}

	void ToolsRowButton::SetState(bool workbench, bool isLocked, bool levelReached, bool affordable)
	{
		atWorkbench = workbench;
		locked = isLocked;
		levelOk = levelReached;
		canAfford = affordable;
		frozen = !(atWorkbench && !locked && levelOk && canAfford);
		Refresh();
	}

	void ToolsRowButton::Refresh()
	{
		// With nothing to describe, the panel is hidden as a whole, so its labels can keep their
		// old texts.
		if (definition == nullptr || definition->tiers.empty())
		{
			if (icon != nullptr)
				icon->ClearImage();
			if (panel)
				panel->hidden = true;
			UpdateLook();
			HideIndicator();
			return;
		}
		const UpgradeDefinition& upgrade = *definition;
		const auto count = static_cast<std::int32_t>(upgrade.tiers.size());
		const std::string category = TextOf(upgrade.categoryStringId);
		if (IsMaxed() || tier == 0)
		{
			// A tier of 0 shows the record of the first tier.
			const UpgradeDefinition::Tier& owned = TierRecord(upgrade, tier);
			if (icon != nullptr)
				icon->SetImage(owned.icon.c_str());
			if (nameLabel != nullptr)
				nameLabel->SetText(TextOf(owned.nameStringId));
			if (tierLabel != nullptr)
				tierLabel->SetText(Format::FromLine("menu_upgrades_tooltier") % tier % category);
			if (priceLabel != nullptr)
			{
				// One tier owned has nothing more to say; a longer line says it ends here.
				priceLabel->hidden = !(IsMaxed() && count >= 2);
				if (!priceLabel->hidden)
					priceLabel->SetTextKey("menu_upgrades_maxed");
			}
		}
		else
		{
			// Tiers count from 1, so the element at the owned tier is the next one: owning 2 gives
			// element 2, the third tier.
			const UpgradeDefinition::Tier& next = upgrade.tiers[static_cast<std::size_t>(tier)];
			// The upgrades tab shows what can be bought, the cogs tab what is owned.
			if (icon != nullptr)
				icon->SetImage(tabMode == UpgradesTab ? next.icon.c_str() : TierRecord(upgrade, tier).icon.c_str());
			if (nameLabel != nullptr)
				nameLabel->SetText(TextOf(next.nameStringId));
			if (tierLabel != nullptr)
				tierLabel->SetText(
					Format::FromLine("menu_upgrades_tooltier") % (upgrade.uiTierOffset + tier + 1) % category);
			if (priceLabel != nullptr)
			{
				priceLabel->hidden = false;
				// A missing level is named before the price, since money alone would not be
				// enough.
				if (levelOk)
					priceLabel->SetText(Format::FromLine("menu_upgrades_price") % next.moneyCost);
				else
					priceLabel->SetText(Format::FromLine("menu_upgrades_level") % next.requiredExperienceLevel);
			}
		}
		if (panel)
			panel->hidden = locked || tabMode != UpgradesTab;
		if (noCogModsLabel != nullptr)
		{
			// This label appears where the panel is hidden for a lock or for lack of slots. The
			// lock's text wins when both apply.
			noCogModsLabel->hidden = !(locked || tabMode == CogsTabWithoutSlots);
			if (locked)
				noCogModsLabel->SetText(LineOf("menu_upgrades_lockedupgrade"));
			else if (tabMode == CogsTabWithoutSlots)
			{
				// Back to the layout's own text.
				if (layoutNoCogModsKey_.empty())
					noCogModsLabel->ClearText();
				else
					noCogModsLabel->SetTextKey(layoutNoCogModsKey_);
			}
		}
		UpdateLook();
		HideIndicator();
	}

	void ToolsRowButton::ApplyLabel(const std::string& label, bool forced)
	{
		// An unchanged label is not applied again, since going to it anew could restart its
		// animation.
		if (!sprite || (!forced && label == shownLabel_))
			return;
		shownLabel_ = label;
		GotoLabel(label);
		InvalidateBounds();
	}

	void ToolsRowButton::UpdateLook()
	{
		// LookCount is not a look but a request to apply the label again; it must be read before
		// the branches below overwrite look.
		const bool forced = look == LookCount;
		const bool focused = selected;
		if (locked)
		{
			look = focused ? LookSelected : LookIdle;
			ApplyLabel(focused ? "locked_selected" : "locked", forced);
		}
		else if (IsMaxed() && focused)
		{
			look = LookSelected;
			ApplyLabel(highlighted ? "highlighted" : "maxtier_selected", forced);
		}
		else if (tabMode != UpgradesTab)
		{
			// On the cogs tabs, level and money do not affect the look.
			look = GetLook();
			ApplyLabel(focused ? (highlighted ? "highlighted" : "selected") : "idle", forced);
		}
		else if (!frozen && levelOk && canAfford)
		{
			// The button's own looks; whatever this row showed before is stale.
			if (!shownLabel_.empty())
			{
				// Forgotten because the base class now sets the sprite. If "idle" were still
				// remembered, a later return to "idle" would be skipped as unchanged.
				shownLabel_.clear();
				look = LookCount;
			}
			Button::UpdateLook();
		}
		else
		{
			look = focused ? LookSelected : LookIdle;
			ApplyLabel(focused ? "noafford_selected" : "idle", forced);
		}
	}

	bool ToolsRowButton::HandleInput(UserInput& input)
	{
		HideIndicator();
		return Button::HandleInput(input);
	}

	void ToolsRowButton::Update(UpdateContext& context)
	{
		if (definition != nullptr)
		{
			const bool focused = selected;
			std::string label;
			// The panel has its own rule: an unlocked row that costs too much shows "idle" on the
			// row but "locked" on the panel.
			if (IsMaxed())
				label = focused ? "maxtier_selected" : "maxtier";
			else if (levelOk && canAfford && !locked && !frozen)
				label = focused ? "selected" : "idle";
			else
				label = focused ? "locked_selected" : "locked";
			if (panel && panel->sprite && label != panelLabel_)
			{
				panelLabel_ = label;
				panel->GotoLabel(label);
				panel->InvalidateBounds();
			}
			// The screen sets the timer to 1 for a changed row, so the row fades in over one
			// second: with 0.25 left the opacity is 0.75.
			fadeTimer = std::max(fadeTimer - context.timeStep, 0.0f);
			const float opacity = 1.0f - fadeTimer;
			if (panel && panel->sprite)
				panel->sprite->color.a = opacity;
			if (icon != nullptr && icon->sprite)
				icon->sprite->color.a = opacity;
		}
		Button::Update(context);
	}
}
