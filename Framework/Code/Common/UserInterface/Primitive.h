#pragma once

#include "Common/UserInterface/MenuItem.h"

namespace vek
{
	// A plain rectangle over the item's sprite and children, filled or (with
	// the property "mode" exactly "outline") outlined, in the item's colour.
	// Never selectable. It closes the context's open quad batch to draw on the
	// primitive batch and opens it again afterwards.
	class Primitive : public MenuItem
	{
	public:
		Primitive(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
			const SpriteRef& sprite);
		~Primitive() override;

		// The rectangle is drawn also while clipped, but not while hidden.
		void Draw(DrawContext& context) override;

		bool outline = false;
	};
}
