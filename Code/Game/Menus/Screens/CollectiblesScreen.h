#pragma once

#include "Common/Shared/Event.h"
#include "Game/Menus/Screens/GameMenuScreen.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class CollectibleSlotButton;
	class EdgeMarkerSet;
	class Label;
	class ScrollArea;

	// The fourth screen of the game menus: every collectible the player owns
	// as a grid of slots in the order found, the selected one's name,
	// description and flavour text, a "new" marker on each one never seen
	// (selecting it marks it seen and fades the marker), and the count owned
	// against the count in the game. In gift mode pressing a slot asks
	// whether to give it away; yes hands its name to the requester's callback
	// and closes the menus, leaving the screen hands it "". The screen writes
	// nothing of the game but the seen flag.
	class CollectiblesScreen : public GameMenuScreen
	{
	public:
		CollectiblesScreen(GameComponents& components, SpriteManager* sprites, GameMenusUI& menus);
		~CollectiblesScreen() override;

		// The markers follow the grid's update and are drawn over it.
		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;
		void OnShow() override;
		void OnHide() override;

		// Rebuilds the grid from the inventory, keeping the selected index. An
		// entry without a definition is left out with a WARNING.
		void Refresh();
		void OnSlotSelected(CollectibleSlotButton& slot);
		void OnSlotPressed(CollectibleSlotButton& slot);
		// 0 (yes) gives the collectible asked about, while the screen still
		// shows it and it is not yet gifted.
		void OnGiftAnswer(std::int32_t answer, const std::string& collectible);

		// The upgrades' connection and one per gift question, for the
		// screen's whole life.
		std::vector<EventConnection> connections;
		bool giftMode = false;
		// The next showing selects the newest collectible instead of the first.
		bool selectNewestOnShow = false;
		// The gift requester's: called at most once with the chosen name, or ""
		// for none, then emptied.
		std::function<void(const std::string&)> giftCallback;
		ScrollArea* scrollArea = nullptr;
		std::vector<std::shared_ptr<CollectibleSlotButton>> slots;
		Label* emptyLabel = nullptr;
		Label* descHeaderLabel = nullptr;
		Label* descriptionLabel = nullptr;
		Label* flavorLabel = nullptr;
		Label* totalLabel = nullptr;
		// Null without the game menus' sprite set.
		std::unique_ptr<EdgeMarkerSet> markers;

	private:
		SpriteManager* sprites_ = nullptr;
	};
}
