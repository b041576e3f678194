#pragma once

#include "Common/UserInterface/Button.h"

#include <memory>

namespace vek
{
	// One save slot of the profile menu: a button of the sprite
	// "profile_slot" whose child labels carry every text; the menu fills them
	// from the slot's summary. The first click on it only selects it.
	class ProfileSlot : public Button
	{
	public:
		ProfileSlot(MenuComponents& components, MenuItem* parent, const SpriteRef& sprite);
		~ProfileSlot() override;

		// Drawn as a plain item: its sprite and its children.
		void Draw(DrawContext& context) override;

		// "panel_icon", when the sprite has it.
		std::shared_ptr<MenuItem> panelIcon;
	};
}
