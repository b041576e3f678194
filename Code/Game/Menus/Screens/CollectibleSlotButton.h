#pragma once

#include "Common/UserInterface/Button.h"

#include <cstdint>
#include <memory>

namespace vek
{
	class CollectibleDefinition;
	class DynamicImage;
	class GameComponents;
	class SpriteManager;

	// One collectible of the collectibles screen: a button over the sprite
	// "collectible_slot" with the collectible's icon ("dynimage_icon") and
	// the mark of a gifted one ("giftedindicator", hidden until the screen
	// shows it). Both parts are optional.
	class CollectibleSlotButton : public Button
	{
	public:
		CollectibleSlotButton(GameComponents& components, SpriteManager* sprites, MenuItem* parent);
		~CollectibleSlotButton() override;

		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;

		// 0 without a "new" marker, else the marker's id in the screen's set.
		std::int32_t markerId = 0;
		DynamicImage* icon = nullptr;
		std::shared_ptr<MenuItem> giftedIndicator;
		// Set by the screen; not owned.
		const CollectibleDefinition* definition = nullptr;
	};
}
