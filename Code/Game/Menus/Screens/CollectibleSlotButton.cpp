/*
 * Puts a collectible slot on its own sprite and realigns it with the layout before each update and
 * draw, then leaves the rest to Button.
 */
#include "Game/Menus/Screens/CollectibleSlotButton.h"

#include "Common/UserInterface/DynamicImage.h"
#include "Game/Core/GameComponents.h"
#include "Game/UI/WidgetParts.h"

namespace vek
{
	CollectibleSlotButton::CollectibleSlotButton(GameComponents& components, SpriteManager* sprites, MenuItem* parent)
		: Button(components, parent, MenuProperties(), HudWidgets::NewSprite(sprites, "collectible_slot"))
	{
		icon = dynamic_cast<DynamicImage*>(FindChildPtr("dynimage_icon"));
		giftedIndicator = FindChild("giftedindicator");
		// Starts hidden; the sprite may lack this child.
		if (giftedIndicator)
			giftedIndicator->hidden = true;
	}

	CollectibleSlotButton::~CollectibleSlotButton() = default;

	// The slot's sprite is a root of its own, which the layout does not move.
	void CollectibleSlotButton::Update(UpdateContext& context)
	{
		HudWidgets::FollowLayout(*this);
		Button::Update(context);
	}

	void CollectibleSlotButton::Draw(DrawContext& context)
	{
		// Repeated here so that a layout change since the last update does not draw the slot at
		// its old place.
		HudWidgets::FollowLayout(*this);
		Button::Draw(context);
	}
}
