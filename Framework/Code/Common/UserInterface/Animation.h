#pragma once

#include "Common/UserInterface/MenuItem.h"

namespace vek
{
	// A sprite that only plays: no input, no child widgets (its parts stay
	// parts of its sprite), no animation ranges or events. The property "mode"
	// picks how it plays, compared exactly: "loop" (also empty and, after a
	// WARNING, anything unknown) and "once" restart only the root sprite;
	// "play_all" restarts every part below it as well. Main thread only.
	class Animation : public MenuItem
	{
	public:
		Animation(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
			const SpriteRef& sprite);
		~Animation() override;

		// Keeps the sprite on the layout every time and advances it.
		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;
	};
}
