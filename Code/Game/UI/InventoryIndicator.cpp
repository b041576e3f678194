/*
 * Mirrors the resource inventory of a borrowed Persistent as a row of slot buttons and runs the
 * warning for a full inventory. Update counts fullTime down, switches the label and the hint by
 * it, and then refreshes the slots from the state, so nothing has to report an inventory change.
 * The state must outlive this widget or be replaced through SetPersistent.
 */
#include "Game/UI/InventoryIndicator.h"

#include "Game/Definitions/ResourceDefinition.h"
#include "Game/State/Persistent.h"
#include "Game/UI/InventorySlotButton.h"
#include "Game/UI/WidgetParts.h"

#include <cmath>
#include <numbers>

namespace vek::HudWidgets
{
	InventoryIndicator::InventoryIndicator(MenuComponents& components, MenuItem* parent,
		const MenuProperties& properties, const SpriteRef& sprite)
		: MenuItem(components, parent, properties, sprite, 0)
	{
		slotArea = FindPart<MenuItem>(*this, "panel_slotarea");
		fullLabel = FindPart<MenuItem>(*this, "label_inventoryfull");
		menuHint = FindPart<MenuItem>(*this, "indicator_menu");
		for (MenuItem* part : {fullLabel, menuHint})
		{
			if (part)
				part->hidden = true;
		}
		RefreshSlots();
	}

	InventoryIndicator::~InventoryIndicator() = default;

	void InventoryIndicator::SetPersistent(const Persistent* persistent)
	{
		persistent_ = persistent;
		RefreshSlots();
	}

	void InventoryIndicator::RefreshSlots()
	{
		if (persistent_ == nullptr || slotArea == nullptr)
			return;
		const std::vector<ResourceSlot>& inventory = persistent_->resourceInventory.slots;
		const std::size_t count = inventory.size();
		if (slots_.size() < count)
		{
			slots_.reserve(count);
			while (slots_.size() < count)
			{
				auto slot = std::make_shared<InventorySlotButton>(*components, slotArea,
					sprite ? sprite->manager : nullptr, "inventory_slot", "Icons/Slots");
				slot->unselectable = true;
				slot->alignment = 8;
				slot->UpdateLayout();
				slotArea->AddChild(slot);
				slots_.push_back(std::move(slot));
			}
			// Each position depends on the number of slots, so growing the row moves the old slots
			// too.
			const float centre = slotArea->screenRect.width * 0.5f;
			for (std::size_t i = 0; i < count; ++i)
			{
				InventorySlotButton& slot = *slots_[i];
				// Four slots 50 wide in an area 300 wide get x 50, 100, 150 and 200, which leaves
				// 50 free on both sides.
				const float x = (float(i) - float(count) / 2.0f) * slot.localRect.width + centre;
				if (slot.localRect.x != x || slot.localRect.y != 0.0f)
				{
					slot.localRect.x = x;
					slot.localRect.y = 0.0f;
					slot.UpdateLayout();
				}
				FollowLayout(slot);
			}
			InvalidateBounds();
		}
		const ResourceInventory& resources = persistent_->resourceInventory;
		for (std::size_t i = 0; i < count; ++i)
		{
			// This runs on every visible update; SetItem and ClearItem return early when the slot
			// already shows the content.
			if (inventory[i].count != 0)
				slots_[i]->SetItem(inventory[i].name, inventory[i].count, resources.GetStackLimit(inventory[i].name));
			else
				slots_[i]->ClearItem();
		}
	}

	void InventoryIndicator::Update(UpdateContext& context)
	{
		// Read before the step is taken off, so even a remainder shorter than one step warns for
		// one full update.
		flashing_ = fullTime > 0.0f;
		if (menuHint)
			menuHint->hidden = !flashing_;
		// The sine has a period of 0.25 seconds: the label is hidden for the first 0.125 and shown
		// for the rest.
		if (fullLabel)
			fullLabel->hidden =
				!flashing_ || std::sin(context.totalTime * 2.0 * std::numbers::pi * 4.0) > 0.0;
		fullTime -= context.timeStep;
		MenuItem::Update(context);
		// A fully faded row keeps its old content and catches up on the first update with some
		// opacity.
		if (sprite && sprite->color.a > 0.0f)
			RefreshSlots();
	}

	void InventoryIndicator::SetAlpha(float alpha)
	{
		SetSpriteAlpha(*this, alpha);
		for (const std::shared_ptr<InventorySlotButton>& slot : slots_)
			SetSpriteAlpha(*slot, alpha);
		InvalidateBounds();
	}
}
