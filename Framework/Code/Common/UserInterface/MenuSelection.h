#pragma once

#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <memory>

namespace vek
{
	class MenuItem;
	struct UserInput;

	// The selected one among an item's direct children, moved by the
	// directional menu actions through a search along the direction in the
	// children's local rectangles.
	class MenuSelection
	{
	public:
		enum Flags : std::int32_t
		{
			KeepSelection = 1,        // select the first selectable child whenever nothing is
			WrapHorizontally = 2,
			WrapVertically = 4,
			PreferWrapHorizontally = 8,  // try the wrap candidate before the off-axis one
			PreferWrapVertically = 16,
			MenuFlags = KeepSelection | WrapHorizontally | WrapVertically,
		};

		MenuSelection(MenuItem& owner, std::int32_t flags) : owner(&owner), flags(flags) {}

		// The child at selectedIndex while it is selectable; empty otherwise.
		std::shared_ptr<MenuItem> GetSelected() const;
		// Deselects, then selects the item when it is one of the children.
		bool Select(const std::shared_ptr<MenuItem>& item);
		void Deselect();
		// The first selectable child; false, nothing changed, without one.
		bool SelectFirst();
		// Selects the child found in the direction (the first one when nothing
		// is selected); false when there is none.
		bool Move(const fpVector2& direction);
		// The nearest child on the ray from the centre of `from`, else the
		// nearest off the ray ahead, else (when wrapping) the farthest behind;
		// the preference flags swap the last two.
		std::shared_ptr<MenuItem> FindInDirection(const MenuItem& from, const fpVector2& direction,
			std::int32_t searchFlags) const;
		// Each update: a highlighted child takes the selection; a selected child
		// that can no longer be selected passes it on.
		void Refresh();
		// "menu_accept" activates the selected child; the four directions move
		// (up and down before left and right) and play the select sound.
		bool HandleInput(UserInput& input);

		MenuItem* owner;
		std::int32_t flags;
		std::int32_t selectedIndex = -1;

	private:
		std::int32_t IndexOf(const MenuItem* item) const;
	};
}
