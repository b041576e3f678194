#pragma once

#include "Common/Shared/Event.h"
#include "Common/Shared/StringPool.h"
#include "Game/Menus/Screens/GameMenuScreen.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vek
{
	class InventorySlotButton;
	class Label;
	class ScrollArea;

	// The second screen of the game menus: the backpack as a grid of slots,
	// one per inventory entry up to the menus' cell count, filled up with
	// frozen filler cells; the selected slot's resource, count and value in
	// the description panel; the discard of the selected stack behind a
	// yes/no question that says what the discard gives back; the total value
	// of the backpack. Slots are browsed, never pressed. The grid is rebuilt
	// on every showing and when the upgrades change; a discard only empties
	// its slot in place.
	class InventoryScreen : public GameMenuScreen
	{
	public:
		static constexpr const char* SlotFolder = "Icons/SlotsInventory";

		// What a discard question was asked about: the entry's index and what
		// it held then. The answer acts only while the entry still holds it.
		struct DiscardRequest
		{
			std::int32_t index = -1;
			mapped_const_string_ref resource;
			std::int32_t count = 0;
		};

		// Without "scrollarea_inventory" the screen shows no grid, without
		// "label_inventoryvalue" no total; each absence is an ERROR.
		InventoryScreen(GameComponents& components, SpriteManager* sprites, GameMenusUI& menus);
		~InventoryScreen() override;

		void OnShow() override;

		void Rebuild();
		// The slot's resource, count and value in the description panel, and
		// the discard prompt for a filled slot.
		void ShowSlotInfo(InventorySlotButton& slot);
		// Asks about the selected slot when it holds something.
		void AskDiscard();
		// 0 (yes) discards what was asked about, when the entry still holds it.
		void OnDiscardAnswer(std::int32_t answer, const DiscardRequest& request);

		// The upgrades' connection and one per discard question, for the
		// screen's whole life.
		std::vector<EventConnection> connections;
		ScrollArea* slotArea = nullptr;
		std::vector<std::shared_ptr<InventorySlotButton>> slots;
		std::vector<std::shared_ptr<MenuItem>> fillers;
		Label* descHeaderLabel = nullptr;
		Label* descValueLabel = nullptr;
		Label* descriptionLabel = nullptr;
		Label* valueLabel = nullptr;

	private:
		// The index among the slots of the last selected one; -1 for none.
		std::int32_t SelectedIndex() const;
		void ShowTotal();
		SpriteManager* sprites_ = nullptr;
	};
}
