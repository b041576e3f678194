/*
 * Rebuilds a grid of slot buttons from the saved collectibles inventory and reacts to selecting
 * and pressing them. Refresh is where the slots are made; the constructor, OnShow and the upgrades
 * event run it. It reads giftMode, so that flag has to be set before the screen shows. Selecting a
 * slot fills the labels and sets the seen flag in the inventory. Pressing one in gift mode opens a
 * popup whose answer arrives later, so OnGiftAnswer checks the inventory and the grid again before
 * it uses giftCallback.
 */
#include "Game/Menus/Screens/CollectiblesScreen.h"

#include "Common/Engine/Popup.h"
#include "Common/Graphics/SpriteManager.h"
#include "Common/Shared/Log.h"
#include "Common/UserInterface/DynamicImage.h"
#include "Common/UserInterface/Label.h"
#include "Common/UserInterface/MenuSelection.h"
#include "Common/UserInterface/ScrollArea.h"
#include "Game/Core/GameComponents.h"
#include "Game/Core/GameEvents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/CollectibleDefinition.h"
#include "Game/Definitions/Constants.h"
#include "Game/Menus/MenuHandler.h"
#include "Game/Menus/Screens/CollectibleSlotButton.h"
#include "Game/Menus/Screens/GameMenusUI.h"
#include "Game/State/Persistent.h"
#include "Game/UI/EdgeMarkerSet.h"
#include "Menus/IndicatorBarEntry.h"
#include "Menus/MenuLines.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		// Null without a world or persistent state, which the callers treat as an empty inventory.
		// The pointer leads into the persistent state, so it is looked up afresh for each use and
		// not kept.
		CollectiblesInventory* InventoryOf(const GameComponents& components)
		{
			if (components.world == nullptr || !components.world->persistent)
				return nullptr;
			return &components.world->persistent->collectibles;
		}
	}

	CollectiblesScreen::CollectiblesScreen(GameComponents& components, SpriteManager* sprites, GameMenusUI& menus)
		: GameMenuScreen(components, sprites, menus, "screen_collectibles"), sprites_(sprites)
	{
		if (sprites != nullptr && sprites->IsLoaded())
			markers = std::make_unique<EdgeMarkerSet>(*sprites, "new_dot", "arrow_new_left", "arrow_new_right",
				"arrow_new_up", "arrow_new_down");
		if (resizeFlags != ResizeAll)
		{
			resizeFlags = ResizeAll;
			UpdateLayout();
		}
		scrollArea = dynamic_cast<ScrollArea*>(FindChildPtr("scrollarea_inventory"));
		emptyLabel = dynamic_cast<Label*>(FindChildPtr("label_empty"));
		descHeaderLabel = dynamic_cast<Label*>(FindChildPtr("label_desc_header"));
		descriptionLabel = dynamic_cast<Label*>(FindChildPtr("label_description"));
		flavorLabel = dynamic_cast<Label*>(FindChildPtr("label_description_flavor"));
		totalLabel = dynamic_cast<Label*>(FindChildPtr("label_totalcollect"));
		// The handler captures this, so the connection is kept in a member that the destructor
		// clears.
		connections.push_back(GameEvents::UpgradesChangedEvent.Connect([this] { Refresh(); }));
		Refresh();
		if (markers)
			markers->owner = scrollArea;
	}

	// The scroll area shares ownership of the slots as its children, so they can outlive
	// slots.clear(). Their handlers hold a raw this and are emptied first, so that no button calls
	// into a screen that is being destroyed.
	CollectiblesScreen::~CollectiblesScreen()
	{
		markers.reset();
		for (const std::shared_ptr<CollectibleSlotButton>& slot : slots)
		{
			slot->onSelect = nullptr;
			slot->onActivate = nullptr;
		}
		slots.clear();
		// Dropped without a call, unlike in OnHide.
		giftCallback = nullptr;
		connections.clear();
	}

	void CollectiblesScreen::Update(UpdateContext& context)
	{
		MenuItem::Update(context);
		if (markers)
			markers->Update(context.timeStep);
	}

	void CollectiblesScreen::Draw(DrawContext& context)
	{
		MenuItem::Draw(context);
		if (markers && !hidden)
			markers->Draw(context);
	}

	void CollectiblesScreen::OnShow()
	{
		Refresh();
		if (slots.empty() || scrollArea == nullptr)
			return;
		// Slots follow the inventory's order, so the last one is the newest. This replaces the
		// selection that Refresh has just restored.
		scrollArea->selection->Select(selectNewestOnShow ? slots.back() : slots.front());
	}

	void CollectiblesScreen::OnHide()
	{
		if (!giftCallback)
			return;
		// Emptied before the call: the requester may ask again from inside it.
		const std::function<void(const std::string&)> callback = std::move(giftCallback);
		// A moved-from std::function has no guaranteed state, so it is emptied explicitly;
		// otherwise the test above could pass again on a later hide.
		giftCallback = nullptr;
		callback(std::string());
	}

	void CollectiblesScreen::Refresh()
	{
		// The selection is remembered as an index among the built slots, not as a name, and is 0
		// if none is selected.
		std::size_t remembered = 0;
		for (std::size_t i = slots.size(); i-- > 0;)
			if (slots[i]->selected)
			{
				remembered = i;
				break;
			}
		// Old slots lose their handlers before they leave the scroll area, so removing them cannot
		// run OnSlotSelected or OnSlotPressed on a grid that is being taken apart.
		for (const std::shared_ptr<CollectibleSlotButton>& slot : slots)
		{
			slot->onSelect = nullptr;
			slot->onActivate = nullptr;
			if (slot->parent != nullptr)
				slot->parent->RemoveChild(slot.get());
		}
		slots.clear();
		if (markers)
			markers->markers.clear();

		const CollectiblesInventory* inventory = InventoryOf(*gameComponents);
		const std::size_t owned = inventory != nullptr ? inventory->entries.size() : 0;
		if (scrollArea != nullptr)
		{
			// Scrolling returns to the origin with no speed or drag left over, and the area is
			// laid out before its width is read below.
			scrollArea->target = fpVector2{};
			scrollArea->velocity = fpVector2{};
			scrollArea->dragging = false;
			scrollArea->JumpToTarget();
			scrollArea->UpdateLayout();

			const float width = std::floor(scrollArea->localRect.width);
			const DefinitionTable<CollectibleDefinition>& definitions =
				DefinitionTable<CollectibleDefinition>::Instance();
			float x = 0.0f;
			float y = 0.0f;
			for (std::size_t e = 0; e < owned; ++e)
			{
				const CollectibleEntry& entry = inventory->entries[e];
				const CollectibleDefinition* definition = definitions.Find(entry.name);
				if (definition == nullptr)
				{
					VEK_LOG_WARNING("Collectibles screen: no collectible named '" << entry.name.c_str()
						<< "'; it is left out");
					continue;
				}
				auto slot = std::make_shared<CollectibleSlotButton>(*gameComponents, sprites_, scrollArea);
				slot->definition = definition;
				if (slot->icon != nullptr)
				{
					slot->icon->SetImage(definition->icon.ToStdString());
					slot->icon->hidden = false;
				}
				// A gifted collectible stays frozen even in gift mode; the others are frozen only
				// outside it. Frozen slots remain selectable, so their descriptions can still be
				// read.
				if ((entry.flags & CollectibleEntry::Gifted) != 0)
				{
					if (slot->giftedIndicator)
						slot->giftedIndicator->hidden = false;
					slot->frozen = true;
				}
				else
					slot->frozen = !giftMode;
				// The handlers take a raw pointer because a shared one would make the slot own
				// itself through its own handler and never be freed.
				CollectibleSlotButton* raw = slot.get();
				slot->onActivate = [this, raw] { OnSlotPressed(*raw); };
				slot->onSelect = [this, raw] { OnSlotSelected(*raw); };
				slot->selectableWhileFrozen = true;
				slots.push_back(slot);

				const float slotWidth = slot->localRect.width;
				const float slotHeight = slot->localRect.height;
				// Reaching the edge exactly counts as overflow, even for the first slot.
				if (std::ceil(slotWidth) + x >= width)
				{
					// With a width of 300 and slots 100 wide, the third slot would end at 200 +
					// 100 = 300, so it wraps and a row holds two.
					x = 0.0f;
					y += slotHeight;
				}
				slot->alignment = 8;
				const fpRect rect{x, y, slotWidth, slotHeight};
				slot->designRect = slot->localRect = rect;
				x += slotWidth;
				// The marker's point lies 40 units in from the slot's corner on both axes: a slot
				// at x = 200 gets it at 240.
				if ((entry.flags & CollectibleEntry::Seen) != 0 || !markers)
					slot->markerId = 0;
				else
					slot->markerId = markers->Add(fpVector2{rect.x + 40.0f, rect.y + 40.0f});
				scrollArea->AddChild(slot);
			}
		}

		if (slots.empty())
		{
			if (emptyLabel != nullptr)
				emptyLabel->hidden = false;
			if (descHeaderLabel != nullptr)
				descHeaderLabel->SetTextKey("menu_collectibles_empty_header");
			if (descriptionLabel != nullptr)
				descriptionLabel->SetTextKey("menu_collectibles_empty_text");
			if (flavorLabel != nullptr)
				flavorLabel->ClearText();
		}
		else
		{
			// There are slots only if the scroll area was found, so it needs no null check here.
			// With index 5 remembered and four slots left, the choice falls back to slot 0.
			const std::shared_ptr<CollectibleSlotButton>& chosen = slots[remembered < slots.size() ? remembered : 0];
			if (const std::shared_ptr<MenuItem> current = scrollArea->selection->GetSelected())
				current->OnDeselected();
			// The selection counts the scroll area's children, which need not be the slots alone,
			// so the index is looked up there.
			const auto found = std::find(scrollArea->children.begin(), scrollArea->children.end(), chosen);
			if (found != scrollArea->children.end())
			{
				scrollArea->selection->selectedIndex = static_cast<std::int32_t>(found - scrollArea->children.begin());
				chosen->OnSelected();
			}
			if (emptyLabel != nullptr)
				emptyLabel->hidden = true;
		}

		if (totalLabel != nullptr)
		{
			const std::int32_t total = Constants::Current != nullptr ? Constants::Current->totalCollectibleCountInGame : 0;
			// This counts inventory entries, including those left out for want of a definition, so
			// it can exceed the number of slots.
			totalLabel->SetArgument(0, std::to_string(owned));
			totalLabel->SetArgument(1, std::to_string(total));
		}
	}

	void CollectiblesScreen::OnSlotSelected(CollectibleSlotButton& slot)
	{
		const CollectibleDefinition* definition = slot.definition;
		if (definition == nullptr)
			return;
		CollectiblesInventory* inventory = InventoryOf(*gameComponents);
		CollectibleEntry* entry = inventory != nullptr ? inventory->Find(definition->name.c_str()) : nullptr;
		if (entry != nullptr)
			entry->flags |= CollectibleEntry::Seen;
		if (slot.markerId > 0)
		{
			const std::int32_t index = slot.markerId - EdgeMarkerSet::FirstId;
			// The list may have been rebuilt since the slot was made.
			if (markers && index >= 0 && static_cast<std::size_t>(index) < markers->markers.size())
				markers->markers[static_cast<std::size_t>(index)].t = 0.01f;
			// Zeroed so that selecting the slot again does not restart the marker's fade.
			slot.markerId = 0;
		}
		if (giftMode)
		{
			// For a gifted entry the prompts are reset, which removes a gift prompt left by the
			// slot selected before.
			if (entry != nullptr && (entry->flags & CollectibleEntry::Gifted) != 0)
				menus->RefreshPrompts();
			else
			{
				IndicatorBarEntry prompt("menu_accept", "menu_collectibles_gift_prompt", nullptr);
				prompt.displayOnly = 1;
				menus->SetPrompts(prompt);
			}
		}
		if (descHeaderLabel == nullptr || descriptionLabel == nullptr)
		{
			menus->ShowInformation("TODO", "", "");
			return;
		}
		descHeaderLabel->SetTextKey(definition->nameStringId.ToStdString());
		descriptionLabel->SetTextKey(definition->descStringId.ToStdString());
		if (flavorLabel != nullptr)
		{
			// Flavour text is optional; without it the label is cleared, or the previous
			// collectible's text would stay.
			if (!definition->flavorStringId.empty())
				flavorLabel->SetTextKey(definition->flavorStringId.ToStdString());
			else
				flavorLabel->ClearText();
		}
		menus->HideInformation();
	}

	void CollectiblesScreen::OnSlotPressed(CollectibleSlotButton& slot)
	{
		if (!giftMode || slot.definition == nullptr)
			return;
		// Copied as text because a Refresh may destroy the slot before the popup is answered.
		const std::string collectible = slot.definition->name.ToStdString();
		const PopupPtr popup = ShowYesNoPopup(LineOf("popup_collectibles_gift_title"),
			LineOf("popup_collectibles_gift_text"), -1.0f);
		connections.push_back(popup->resultChosen.Connect(
			[this, collectible](std::int32_t answer) { OnGiftAnswer(answer, collectible); }));
	}

	void CollectiblesScreen::OnGiftAnswer(std::int32_t answer, const std::string& collectible)
	{
		if (answer != 0)
			return;
		// The question named one collectible: it must still be on the screen
		// and not given away meanwhile.
		const CollectiblesInventory* inventory = InventoryOf(*gameComponents);
		const CollectibleEntry* entry = inventory != nullptr ? inventory->Find(collectible.c_str()) : nullptr;
		const bool shown = std::any_of(slots.begin(), slots.end(), [&](const auto& slot) {
			return slot->definition != nullptr && slot->definition->name.ToStdString() == collectible;
		});
		if (!giftMode || !shown || entry == nullptr || (entry->flags & CollectibleEntry::Gifted) != 0)
		{
			VEK_LOG_WARNING("Collectibles screen: the collectible asked about ('" << collectible
				<< "') can no longer be given; nothing is gifted");
			return;
		}
		if (giftCallback)
		{
			// Emptied before the menus are toggled, so the OnHide that closing brings finds no
			// callback and does not report an empty name after the chosen one.
			const std::function<void(const std::string&)> callback = std::move(giftCallback);
			giftCallback = nullptr;
			callback(collectible);
		}
		if (gameComponents->world != nullptr)
			gameComponents->world->menus.ToggleGameMenus();
	}
}
