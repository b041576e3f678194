#pragma once

#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"
#include "Common/UserInterface/MenuItem.h"
#include "Common/UserInterface/MenuSelection.h"

#include <memory>

namespace vek
{
	// A window onto children that may be larger than it. Their drawing is
	// clipped to its rectangle through the draw context's scissor hook; the
	// pointer drag and the mouse wheel move a target, which a damped spring
	// carries the scroll position towards; while the keyboard or a
	// controller moves the selection, the target follows the selected child.
	// Children outside the view are marked clipped (updated and selectable,
	// not drawn, no pointer input).
	//
	// Owners set the axes, the flags, contentRect and margins directly, and
	// call JumpToTarget after changing the content. Main thread only.
	class ScrollArea : public MenuItem
	{
	public:
		ScrollArea(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
			const SpriteRef& sprite);
		// An area at rect without sprite or properties.
		ScrollArea(const fpRect& rect, MenuComponents& components);
		~ScrollArea() override;

		// Drag and wheel first; then the selected child, the selection's
		// navigation and the children see the pointer as it concerns them.
		bool HandleInput(UserInput& input) override;
		void Update(UpdateContext& context) override;
		void Draw(DrawContext& context) override;

		// Moves the children by the snapped scroll position and marks those
		// outside the view clipped.
		virtual void ApplyScroll();
		// Follows the selection (unless the pointer scrolled last) and keeps the
		// target inside the scroll limits.
		virtual void ClampTarget();
		// The smallest and largest target the content allows.
		void GetScrollLimits(fpVector2& lo, fpVector2& hi) const;

		// Every field to its default, a new selection, the position on the
		// clamped target.
		void Reset();
		// The position on the clamped target at once, at rest, and the
		// selection followed again.
		void JumpToTarget();

		fpVector2 target;
		fpVector2 position;
		// Screen units per second.
		fpVector2 velocity;
		// How much a pointer drag and the wheel move each axis.
		fpVector2 dragAxis{0.0f, 1.0f};
		fpVector2 wheelAxis{0.0f, 1.0f};
		// Pointer drag and wheel do nothing.
		bool scrollLocked = false;
		// The selected child is drawn after all others.
		bool raiseSelected = false;
		// As scrollLocked, and the selection is not followed either.
		bool followLocked = false;
		// The pointer scrolled last: the selection is not followed until the
		// keyboard or a controller moves it.
		bool manualScroll = false;
		bool dragging = false;
		std::unique_ptr<MenuSelection> selection;
		// contentRect (relative to the area's top-left corner) is the content
		// instead of the children's bounds.
		bool fixedContent = false;
		fpRect contentRect;
		// Inset of the visible region from the edges, per axis.
		fpVector2 margins;
	};
}
