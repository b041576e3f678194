#pragma once

#include "Common/UserInterface/MenuItem.h"

#include <memory>
#include <vector>

namespace vek
{
	class InventorySlotButton;
	class Persistent;
}

namespace vek::HudWidgets
{
	// "inventoryindicator": the row of the player's inventory slots, centred
	// in "panel_slotarea", with the warning "label_inventoryfull" blinking at
	// 4 Hz and the hint "indicator_menu" while the full time runs.
	class InventoryIndicator : public MenuItem
	{
	public:
		InventoryIndicator(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
			const SpriteRef& sprite);
		~InventoryIndicator() override;

		// The state whose resource inventory the row shows (not owned; null
		// shows nothing). Refreshes the slots.
		void SetPersistent(const Persistent* persistent);
		// Makes slot buttons up to the inventory's size (never removes any),
		// centres the row and shows each slot's content.
		void RefreshSlots();
		void Update(UpdateContext& context) override;
		void SetAlpha(float alpha);

		// The full warning ran this update; the game tells the menus.
		bool IsFlashing() const { return flashing_; }
		const std::vector<std::shared_ptr<InventorySlotButton>>& GetSlots() const { return slots_; }

		MenuItem* slotArea = nullptr;
		MenuItem* fullLabel = nullptr;
		MenuItem* menuHint = nullptr;
		// Seconds of the full warning; the pickups set it to 1.
		float fullTime = 0.0f;

	private:
		const Persistent* persistent_ = nullptr;
		std::vector<std::shared_ptr<InventorySlotButton>> slots_;
		bool flashing_ = false;
	};
}
