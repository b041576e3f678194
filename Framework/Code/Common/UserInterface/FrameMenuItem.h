#pragma once

#include "Common/UserInterface/MenuItem.h"

#include <memory>

namespace vek
{
	class Frame;

	// A nine-piece frame drawn around the item's rectangle, under the item's
	// sprite and children, fading with its sprite and its parent. The property
	// "frame" names the pieces, each "_" standing for a "/" of the path;
	// "customcorners" exactly "true" gives a frame with custom corners.
	// Never selectable. Main thread only.
	class FrameMenuItem : public MenuItem
	{
	public:
		// The pieces come from the texture handler of the components; without
		// one the frame has no pieces and draws nothing.
		FrameMenuItem(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
			const SpriteRef& sprite);
		~FrameMenuItem() override;

		// The item's update, then the frame takes the lower of the sprite's and
		// the parent's alpha and the item's rectangle.
		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;

		// A Frame or a FrameCustomCorners.
		std::shared_ptr<Frame> frame;
	};
}
