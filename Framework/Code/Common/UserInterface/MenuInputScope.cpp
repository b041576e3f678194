/*
 * Saves the pointer state, rewrites it in place for one menu, and restores it on destruction. An
 * unscaled menu on the pointer's own view sees the input unchanged.
 */
#include "Common/UserInterface/MenuInputScope.h"

#include "Common/Graphics/Viewport.h"
#include "Common/Input/UserInput.h"
#include "Common/UserInterface/Menu.h"

#include <algorithm>

namespace vek
{
	MenuInputScope::MenuInputScope(const Menu& menu, UserInput& input)
		: input_(input), present_(input.hover), pressed_(input.leftPressed), released_(input.leftReleased),
		  click_(input.tap), doubleClick_(input.doubleTap), dragging_(input.dragging), position_(input.pointer)
	{
		if (menu.screenIndex != pointerScreenIndex)
		{
			otherScreen_ = true;
			input.hover = input.leftPressed = input.leftReleased = false;
			input.tap = input.doubleTap = input.dragging = false;
			return;
		}
		if (!menu.customView)
			return;
		const fpRect view = menu.GetOwnViewport().marginRect;
		const float x0 = static_cast<float>(static_cast<std::int32_t>(view.x));
		const float y0 = static_cast<float>(static_cast<std::int32_t>(view.y));
		const float w0 = static_cast<float>(static_cast<std::int32_t>(view.width));
		const float h0 = static_cast<float>(static_cast<std::int32_t>(view.height));
		// A view narrower than a unit has no pointer mapping to offer.
		if (w0 <= 0.0f || h0 <= 0.0f)
			return;
		const fpRect& c = menu.customView->marginRect;
		// Clamps to the plain view, then maps by proportion: with x0 0, w0 1920 and a scaled
		// rectangle starting at -320 and 2560 wide, a pointer at 480 becomes 320.
		input.pointer.x = c.x + (std::min(std::max(input.pointer.x, x0), x0 + w0) - x0) / w0 * c.width;
		input.pointer.y = c.y + (std::min(std::max(input.pointer.y, y0), y0 + h0) - y0) / h0 * c.height;
	}

	MenuInputScope::~MenuInputScope()
	{
		// The flags go back only if they were cleared here, so on the pointer's own view a change
		// that a widget makes to them survives the scope.
		if (otherScreen_)
		{
			input_.hover = present_;
			input_.leftPressed = pressed_;
			input_.leftReleased = released_;
			input_.tap = click_;
			input_.doubleTap = doubleClick_;
			input_.dragging = dragging_;
		}
		input_.pointer = position_;
	}
}
