#pragma once

#include "Common/UserInterface/MenuItem.h"

#include <cstdint>

namespace vek
{
	// A fill bar showing a value from 0 to 1: it crops the image under its
	// sprite part "bar" (from the left when horizontal, else from the bottom),
	// moves its child "bar_endcap" along the fill edge when horizontal, and
	// with useTimeline also picks a frame of its sprite (value 1 frame 0,
	// value 0 the last frame).
	//
	// A bar without a "bar" part only moves its timeline. The owners (HUD
	// bars) set horizontal and useTimeline after construction. Main thread only.
	class Bar : public MenuItem
	{
	public:
		// Plays the end cap's whole timeline in a loop. Never selectable unless
		// the caller passes other flags.
		Bar(MenuComponents& components, MenuItem* parent, const MenuProperties& properties, const SpriteRef& sprite,
			std::int32_t creationFlags = NeverSelectable);
		~Bar() override;

		// Clamps to [0, 1] and shows the value; the value already held (compared
		// before clamping) changes nothing, so a new bar keeps the look of its
		// sprite until it is given something other than 1.
		void SetValue(float v);

		bool horizontal = false;
		bool useTimeline = false;
		// Not owned: the child "bar_endcap", or none.
		MenuItem* endCap = nullptr;
		float value = 1.0f;
	};
}
