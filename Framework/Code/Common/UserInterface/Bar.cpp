/*
 * Shows a fill level by cropping an image inside the sprite. The constructor looks up the end cap
 * once, and SetValue does the rest: it clamps, moves the timeline, then crops on the frame just
 * chosen. Changing horizontal or useTimeline shows nothing until SetValue gets a different value.
 */
#include "Common/UserInterface/Bar.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	Bar::Bar(MenuComponents& menuComponents, MenuItem* newParent, const MenuProperties& properties,
		const SpriteRef& spriteRef, std::int32_t flags)
		: MenuItem(menuComponents, newParent, properties, spriteRef, flags)
	{
		endCap = FindChildPtr("bar_endcap");
		if (endCap != nullptr)
			endCap->PlayAnimation(std::string(), true);
	}

	Bar::~Bar() = default;

	void Bar::SetValue(float v)
	{
		if (v == value)
			return;
		// Written so that NaN gives 1, as anything not below 1 does.
		value = v < 0.0f ? 0.0f : (v < 1.0f ? v : 1.0f);
		if (!sprite)
			return;

		if (useTimeline)
		{
			// With last = 10, value 0.25 gives 0.75 * 10 = 7.5, truncated to frame 7. The clamps
			// keep the result within 0 and last.
			const std::uint32_t last = sprite->lastFrameIndex;
			const float scaled = std::trunc((1.0f - value) * static_cast<float>(last));
			const std::uint32_t frame = std::min(static_cast<std::uint32_t>(std::max(scaled, 0.0f)), last);
			sprite->SetFrame(frame);
			sprite->playing = false;
			sprite->dirty = true;
			// No time passes: the parts only follow the new frame.
			sprite->Update(0.0f, false, true);
		}

		// Looked up after the timeline has moved, since the part is searched for on the current
		// frame.
		Sprite* bar = sprite->FindChildOnFrame("bar");
		Sprite* image = bar != nullptr ? bar->FindChild() : nullptr;
		if (image == nullptr)
			return;

		if (horizontal)
		{
			if (endCap != nullptr)
			{
				const fpRect& cap = endCap->screenRect;
				endCap->SetScreenRect(
					fpRect{screenRect.x + value * screenRect.width, screenRect.y, cap.width, cap.height});
			}
			image->cropOrigin = fpVector2{0.0f, 0.0f};
			image->cropSize = fpVector2{value, 1.0f};
		}
		else
		{
			// Value 0.25 crops from 0.75 down with height 0.25, which is the bottom quarter of the
			// image.
			image->cropOrigin = fpVector2{0.0f, 1.0f - value};
			image->cropSize = fpVector2{1.0f, value};
		}
		image->dirty = true;
	}
}
