/*
 * Builds the backpack grid from the saved resource inventory and keeps the description panel, the
 * total and the discard question in step with it. Rebuild makes slots in entry order, so a slot's
 * index is also the index of its inventory entry, and the discard path relies on that. Selecting a
 * slot leads to ShowSlotInfo, which offers the discard prompt; the prompt leads to AskDiscard, and
 * the popup's answer comes back later in OnDiscardAnswer. The grid may change in between, so a
 * request carries copied values that are compared again before the discard.
 */
#include "Game/Menus/Screens/InventoryScreen.h"

#include "Common/Audio/ISoundPlayer.h"
#include "Common/Engine/Popup.h"
#include "Common/Shared/Format.h"
#include "Common/Shared/Log.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/MenuSelection.h"
#include "Common/UserInterface/ScrollArea.h"
#include "Game/Core/GameComponents.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/Definitions/ResourceDefinition.h"
#include "Game/Menus/Screens/GameMenusUI.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"
#include "Game/UI/InventorySlotButton.h"
#include "Game/UI/WidgetParts.h"
#include "Menus/IndicatorBarEntry.h"
#include "Menus/MenuLines.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		std::string NameOf(const ResourceDefinition& resource)
		{
			return LineOf(resource.nameStringId.ToStdString());
		}
	}

	InventoryScreen::InventoryScreen(GameComponents& components, SpriteManager* sprites, GameMenusUI& menus)
		: GameMenuScreen(components, sprites, menus, "screen_inventory"), sprites_(sprites)
	{
		if (resizeFlags != ResizeAll)
		{
			resizeFlags = ResizeAll;
			UpdateLayout();
		}
		// A dynamic_cast yields null both for a null child and for one of another type, so these
		// pointers are tested before use and the part they stand for is left out.
		slotArea = dynamic_cast<ScrollArea*>(FindChildPtr("scrollarea_inventory"));
		descHeaderLabel = dynamic_cast<Label*>(FindChildPtr("label_desc_header"));
		descValueLabel = dynamic_cast<Label*>(FindChildPtr("label_desc_value"));
		descriptionLabel = dynamic_cast<Label*>(FindChildPtr("label_description"));
		valueLabel = dynamic_cast<Label*>(FindChildPtr("label_inventoryvalue"));
		// Without the menus' sprite set (a game run without its pictures) the
		// screen is empty on purpose; a layout that lacks a part is a fault.
		if (sprite && slotArea == nullptr)
			VEK_LOG_ERROR("Inventory screen: the layout has no 'scrollarea_inventory'; no slots are shown");
		if (sprite && valueLabel == nullptr)
			VEK_LOG_ERROR("Inventory screen: the layout has no 'label_inventoryvalue'; no total is shown");
		if (slotArea != nullptr)
			slotArea->scrollLocked = true;
		connections.push_back(GameEvents::UpgradesChangedEvent.Connect([this] { Rebuild(); }));
		Rebuild();
	}

	InventoryScreen::~InventoryScreen()
	{
		// The connections go first, so that no event or popup answer can call into a screen being
		// destroyed. The slots are shared and may outlive it, so their callbacks are dropped too.
		connections.clear();
		for (const std::shared_ptr<InventorySlotButton>& slot : slots)
			slot->onSelect = nullptr;
	}

	void InventoryScreen::OnShow()
	{
		// Rebuild keeps the earlier selection, and the select below then moves it to the first
		// slot. A showing thus starts at the front, while a rebuild during browsing keeps its
		// place.
		Rebuild();
		if (!slots.empty() && slotArea != nullptr)
			slotArea->selection->Select(slots.front());
	}

	std::int32_t InventoryScreen::SelectedIndex() const
	{
		for (std::size_t i = slots.size(); i-- > 0;)
			if (slots[i]->selected)
				return static_cast<std::int32_t>(i);
		return -1;
	}

	void InventoryScreen::ShowTotal()
	{
		if (valueLabel == nullptr)
			return;
		const Persistent* state = gameComponents->world != nullptr ? gameComponents->world->persistent.get() : nullptr;
		const std::int32_t total = state != nullptr ? state->resourceInventory.GetTotalValue() : 0;
		valueLabel->SetText(Format::FromLine("menu_inventory_totalvalue") % total);
	}

	void InventoryScreen::Rebuild()
	{
		// Has to be read before the slots are cleared below. With nothing selected, -1 becomes 0
		// and the first slot is chosen.
		const std::int32_t remembered = std::max(SelectedIndex(), 0);
		for (const std::shared_ptr<InventorySlotButton>& slot : slots)
		{
			slot->onSelect = nullptr;
			if (slot->parent != nullptr)
				slot->parent->RemoveChild(slot.get());
		}
		for (const std::shared_ptr<MenuItem>& filler : fillers)
			if (filler->parent != nullptr)
				filler->parent->RemoveChild(filler.get());
		slots.clear();
		fillers.clear();
		ShowTotal();
		if (slotArea == nullptr)
			return;

		slotArea->target = fpVector2{};
		slotArea->velocity = fpVector2{};
		slotArea->dragging = false;
		slotArea->JumpToTarget();
		const float width = std::floor(slotArea->localRect.width);

		const Persistent* state = gameComponents->world != nullptr ? gameComponents->world->persistent.get() : nullptr;
		// Static, so that entries can refer to it; both choices are existing vectors and nothing
		// is copied.
		static const std::vector<ResourceSlot> none;
		const std::vector<ResourceSlot>& entries = state != nullptr ? state->resourceInventory.slots : none;
		// The menu definition fixes the number of cells: with 20 cells and 6 entries there are 6
		// slots and 14 fillers, and entries past the last cell get no slot.
		const std::int32_t cells = DefinitionTable<MenuDefinition>::Instance().GetDefault().gameMenuScreenFillerSlots;
		float x = 0.0f;
		float y = 0.0f;
		for (std::int32_t i = 0; i < cells; ++i)
		{
			std::shared_ptr<MenuItem> cell;
			if (static_cast<std::size_t>(i) < entries.size())
			{
				auto slot = std::make_shared<InventorySlotButton>(*gameComponents, slotArea, sprites_, "inventory_slot",
					SlotFolder);
				const ResourceSlot& entry = entries[static_cast<std::size_t>(i)];
				// An entry with a count of 0 still takes a cell, which keeps slot and entry
				// indices equal. state is not null here, because without it entries would be
				// empty.
				if (entry.count > 0)
					slot->SetItem(entry.name, entry.count, state->resourceInventory.GetStackLimit(entry.name));
				else
					slot->ClearItem();
				// The callback belongs to the slot itself, so it holds a plain pointer; a shared
				// one would keep the slot alive through its own callback.
				InventorySlotButton* raw = slot.get();
				slot->onSelect = [this, raw] { ShowSlotInfo(*raw); };
				slot->frozen = true;
				slot->selectableWhileFrozen = true;
				slots.push_back(slot);
				cell = slot;
			}
			else
			{
				auto filler = std::make_shared<MenuItem>(*gameComponents, slotArea, MenuProperties(),
					HudWidgets::NewSprite(sprites_, "filler_slot"), 0);
				filler->frozen = true;
				fillers.push_back(filler);
				cell = filler;
			}
			const float cellWidth = cell->localRect.width;
			const float cellHeight = cell->localRect.height;
			// A cell that would end exactly on the right edge starts the next line too.
			if (x + std::ceil(cellWidth) >= width)
			{
				// With an area 400 wide and cells of 100, the fourth cell finds x at 300, and 300
				// + 100 >= 400 sends it to the next line, so a line holds three.
				x = 0.0f;
				y += cellHeight;
			}
			cell->alignment = 8;
			cell->designRect = cell->localRect = fpRect{x, y, cellWidth, cellHeight};
			slotArea->AddChild(cell);
			x += cellWidth;
		}

		if (slots.empty())
			return;
		// The backpack may hold fewer slots than before: a remembered 5 with 4 slots falls back to
		// 0.
		const std::size_t chosen = static_cast<std::size_t>(remembered) < slots.size() ? std::size_t(remembered) : 0;
		if (const std::shared_ptr<MenuItem> current = slotArea->selection->GetSelected())
			current->OnDeselected();
		// selectedIndex counts the area's children, not the slots, so the slot is looked up there.
		// The index is written directly, which is why OnDeselected and OnSelected are called by
		// hand around it.
		const auto found = std::find(slotArea->children.begin(), slotArea->children.end(), slots[chosen]);
		slotArea->selection->selectedIndex = static_cast<std::int32_t>(found - slotArea->children.begin());
		slots[chosen]->OnSelected();
	}

	void InventoryScreen::ShowSlotInfo(InventorySlotButton& slot)
	{
		const ResourceDefinition* resource = slot.GetDefinition();
		const std::int32_t count = slot.GetCount();
		const bool filled = resource != nullptr && count > 0;
		if (descHeaderLabel == nullptr || descriptionLabel == nullptr || descValueLabel == nullptr)
		{
			// Without its own panel the screen borrows the menus' information panel.
			if (filled)
				menus->ShowInformation("TODO", "", "");
			else
				menus->HideInformation();
			return;
		}
		if (filled)
		{
			// For 4 pieces worth 25 each, the description names 25 and the value label 100, as the
			// label multiplies by the count.
			descHeaderLabel->SetText(Format::FromLine("menu_inventory_infobox_header") % count % NameOf(*resource));
			descriptionLabel->SetText(LineOf(resource->descriptionStringId.ToStdString()) + "\n\n" +
				(Format::FromLine("resource_description_value") % resource->moneyValue).str());
			descValueLabel->SetText(Format::FromLine("menu_inventory_infobox_header_money") % (count * resource->moneyValue));
			menus->SetPrompts(IndicatorBarEntry("menu_discard", "menu_inventory_discard_prompt", [this] { AskDiscard(); }));
		}
		else
		{
			descHeaderLabel->SetText(LineOf("menu_inventory_infobox_header_empty"));
			descriptionLabel->SetText(LineOf("menu_inventory_infobox_text_empty"));
			descValueLabel->SetText(std::string());
			menus->RefreshPrompts();
		}
		menus->HideInformation();
	}

	void InventoryScreen::AskDiscard()
	{
		std::int32_t index = -1;
		for (std::size_t i = 0; i < slots.size(); ++i)
			if (slots[i]->selected)
			{
				index = static_cast<std::int32_t>(i);
				break;
			}
		if (index < 0 || gameComponents->simulators == nullptr)
			return;
		const InventorySlotButton& slot = *slots[static_cast<std::size_t>(index)];
		const ResourceDefinition* resource = slot.GetDefinition();
		const std::int32_t count = slot.GetCount();
		if (resource == nullptr || count <= 0)
			return;

		if (!components->sounds.activate.empty() && components->soundPlayer)
			components->soundPlayer->Play(components->sounds.activate.c_str(), 0, fpVector3{}, 1.0f, 1.0f, 0);
		const std::int32_t value = count * resource->moneyValue;
		const std::string name = NameOf(*resource);
		const PlayerSimulator::DiscardRewards rewards =
			gameComponents->simulators->GetPlayerSimulator().GetDiscardRewards(index);
		// Four texts, chosen by whether at least 1 money and any health come back. The arguments
		// go by position: money 12, stack value 40 and health 0 take the last branch, which fills
		// in count, name, 12 and 40.
		std::string text;
		if (rewards.money < 1)
		{
			if (rewards.health > 0.0f)
				text = Format::FromLine("popup_inventory_discard_give_health_text") % count % name % rewards.health;
			else
				text = Format::FromLine("popup_inventory_discard_text") % count % name;
		}
		else if (rewards.health > 0.0f)
			text = Format::FromLine("popup_inventory_discard_give_money_and_health_text") % count % name %
				rewards.money % value % rewards.health;
		else
			text = Format::FromLine("popup_inventory_discard_give_money_text") % count % name % rewards.money % value;

		// The answer can arrive after a rebuild has replaced the slot, so the callback gets its
		// own copy of what was asked about.
		const DiscardRequest request{index, slot.GetResource(), count};
		const PopupPtr popup = ShowYesNoPopup(LineOf("popup_inventory_discard_title"), text, -1.0f);
		connections.push_back(
			popup->resultChosen.Connect([this, request](std::int32_t answer) { OnDiscardAnswer(answer, request); }));
	}

	void InventoryScreen::OnDiscardAnswer(std::int32_t answer, const DiscardRequest& request)
	{
		if (answer != 0 || gameComponents->world == nullptr || gameComponents->simulators == nullptr)
			return;
		const Persistent* state = gameComponents->world->persistent.get();
		// A negative index would turn huge in this cast; the tests below check the sign and both
		// sizes before either list is indexed.
		const std::size_t index = static_cast<std::size_t>(request.index);
		// The question named one stack; what the entry holds now may differ
		// (another answer, a rebuild), and then nothing is thrown away.
		const bool matches = state != nullptr && request.index >= 0 && index < state->resourceInventory.slots.size() &&
			index < slots.size() && state->resourceInventory.slots[index].name == request.resource &&
			state->resourceInventory.slots[index].count == request.count &&
			slots[index]->GetResource() == request.resource && slots[index]->GetCount() == request.count;
		if (!matches)
		{
			VEK_LOG_WARNING("Inventory screen: the stack asked about (" << request.count << " "
				<< request.resource.c_str() << " in slot " << request.index << ") has changed; nothing is discarded");
			return;
		}
		// The inventory changes first, because ShowTotal reads it; the slot is cleared next,
		// because ShowSlotInfo reads the slot and not the inventory.
		gameComponents->simulators->GetPlayerSimulator().DiscardResourceStack(request.index);
		InventorySlotButton& slot = *slots[index];
		slot.ClearItem();
		ShowTotal();
		ShowSlotInfo(slot);
	}
}
