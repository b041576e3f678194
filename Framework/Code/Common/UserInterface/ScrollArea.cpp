/*
 * Scrolls a set of children inside a clipped view. Input and the selected child move `target`,
 * Update pulls `position` towards it like a damped spring, and ApplyScroll turns the position into
 * the children's offset and clipped flags. While manualScroll is set, the view stops following the
 * selection; input handled by the selection, or JumpToTarget, turns following back on. ClampTarget
 * keeps the target within the limits of the content, and Draw confines the output to the view with
 * a scissor rectangle.
 */
#include "Common/UserInterface/ScrollArea.h"

#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/TextLayoutValues.h"
#include "Common/Input/UserInput.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace vek
{
	namespace
	{
		// Left and top edges inside, right and bottom edges outside.
		bool Contains(const fpRect& r, const fpVector2& p)
		{
			return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
		}

		// The pointer fields that the area changes for its children.
		struct PointerState
		{
			bool hover, leftDown, leftPressed, leftReleased, tap, doubleTap, pointerActive, holding, dragging;
			float wheel;

			explicit PointerState(const UserInput& input)
				: hover(input.hover), leftDown(input.leftDown), leftPressed(input.leftPressed),
				  leftReleased(input.leftReleased), tap(input.tap), doubleTap(input.doubleTap),
				  pointerActive(input.pointerActive), holding(input.holding), dragging(input.dragging),
				  wheel(input.wheel)
			{
			}

			void Restore(UserInput& input) const
			{
				input.hover = hover;
				input.leftDown = leftDown;
				input.leftPressed = leftPressed;
				input.leftReleased = leftReleased;
				input.tap = tap;
				input.doubleTap = doubleTap;
				input.pointerActive = pointerActive;
				input.holding = holding;
				input.dragging = dragging;
				input.wheel = wheel;
			}
		};

		void ClearButtons(UserInput& input)
		{
			input.hover = input.leftDown = input.leftPressed = input.leftReleased = false;
			input.tap = input.doubleTap = false;
		}
	}

	ScrollArea::ScrollArea(MenuComponents& menuComponents, MenuItem* newParent, const MenuProperties& properties,
		const SpriteRef& spriteRef)
		: MenuItem(menuComponents, newParent, properties, spriteRef, 0)
	{
		Reset();
	}

	ScrollArea::ScrollArea(const fpRect& rect, MenuComponents& menuComponents) : MenuItem(rect, menuComponents)
	{
		Reset();
	}

	ScrollArea::~ScrollArea() = default;

	void ScrollArea::Reset()
	{
		target = position = velocity = fpVector2{};
		// Both axes start vertical; the zero x component cancels sideways movement until another
		// axis is set.
		dragAxis = wheelAxis = fpVector2{0.0f, 1.0f};
		scrollLocked = raiseSelected = followLocked = manualScroll = dragging = false;
		fixedContent = false;
		contentRect = fpRect{};
		margins = fpVector2{};
		// The selection has to exist before ClampTarget, which uses it to find the child to show.
		selection = std::make_unique<MenuSelection>(*this, MenuSelection::MenuFlags);
		ClampTarget();
		position = target;
	}

	void ScrollArea::JumpToTarget()
	{
		// Cleared first so that ClampTarget may move the target to the selected child. With the
		// position equal to the target and no velocity left, the next Update shows the place
		// without animation.
		manualScroll = false;
		ClampTarget();
		position = target;
		velocity = fpVector2{};
	}

	bool ScrollArea::HandleInput(UserInput& input)
	{
		if (scrollLocked || followLocked || !input.dragging)
			dragging = false;
		else if (dragging)
		{
			manualScroll = true;
			// Content follows the pointer, so the scroll position moves the other way: a delta of
			// 10 down on the default axis takes 10 from target.y and 20 from velocity.y.
			target -= input.delta * dragAxis;
			velocity -= 2.0f * (input.delta * dragAxis);
			// The drag belongs to the area: the children see no pointer buttons.
			ClearButtons(input);
		}

		if (!scrollLocked && !followLocked && Contains(screenRect, input.pointer) && input.wheel != 0.0f)
		{
			manualScroll = true;
			// A wheel value of 1 moves the target 100 back towards the start and adds a push of
			// 150 in the same direction, so the motion starts at once.
			velocity -= 150.0f * input.wheel * wheelAxis;
			target -= 100.0f * input.wheel * wheelAxis;
		}

		// Taken after the drag branch: buttons cleared for the area's own drag stay cleared for
		// the caller, while the masking below and changes made by children to these fields are
		// undone at the end.
		const PointerState saved(input);
		// A drag in progress is exempt, so a child being dragged keeps its input when the pointer
		// leaves the view.
		if (!Contains(screenRect, input.pointer) && !input.dragging)
		{
			// A pointer outside the view is not over any visible child.
			ClearButtons(input);
			input.pointerActive = input.holding = input.dragging = false;
			input.wheel = 0.0f;
		}

		bool result = false;
		// The selected child goes first, then the selection, and the remaining children only if
		// neither used the input. Only the selection's own handling resumes following.
		const std::shared_ptr<MenuItem> selected = selection->GetSelected();
		if (selected && selected->HandleInput(input))
			result = true;
		else if (selection->HandleInput(input))
		{
			manualScroll = false;
			result = true;
		}
		else
			result = !hidden && HandleInputChildren(input);

		// Checked before the pointer is restored: a child that uses the drag
		// (a slider's knob) clears the dragging flag so that the area stays.
		if (!scrollLocked && !followLocked && !dragging && Contains(screenRect, input.dragStart) && input.dragging)
			dragging = true;

		saved.Restore(input);
		return result;
	}

	void ScrollArea::Update(UpdateContext& context)
	{
		const float dt = context.timeStep;
		selection->Refresh();
		ClampTarget();

		// The distance is measured before the position moves; the snap test below uses this same
		// value.
		const fpVector2 d = target - position;
		velocity += d * (dt * 400.0f);
		// 0.6 per sixtieth of a second, whatever the step.
		const float g = dt == 0.0f ? 1.0f : std::pow(std::pow(0.6f, 60.0f), dt);
		// A step of 1/60 s keeps 0.6 of the velocity and one of 1/30 s keeps 0.36, so the damping
		// does not depend on the frame rate.
		velocity *= g;

		const float m = PixelSnapSize > 1.0f ? PixelSnapSize : 1.0f;
		// Both sides are squared: with m = 1 the motion ends within a distance of 1 at a speed of
		// at most 3. Needing both keeps a fast pass over the target from stopping dead.
		if (d.LengthSquared() <= m * m && velocity.LengthSquared() <= 9.0f * m * m)
		{
			position = target;
			velocity = fpVector2{};
		}
		else
			position += velocity * dt;

		ApplyScroll();
		MenuItem::Update(context);
	}

	void ScrollArea::ApplyScroll()
	{
		// Only the offset is snapped; the position keeps its fraction so that
		// slow scrolling still moves.
		const fpVector2 offset = -SnapToPixel(position);
		// The layout is redone only when the snapped offset changes. A position of 30 gives an
		// offset of -30, which moves the children up.
		if (offset != childOffset)
		{
			childOffset = offset;
			UpdateLayout();
			for (const std::shared_ptr<MenuItem>& child : children)
				child->MarkLayoutDirty();
		}
		// Clipping is recomputed even when the offset is unchanged, as children can move or resize
		// without a scroll.
		const fpRect& a = screenRect;
		for (const std::shared_ptr<MenuItem>& child : children)
		{
			const fpRect& c = child->screenRect;
			// A child that only touches an edge is outside.
			child->clipped = !(a.x < c.x + c.width && a.y < c.y + c.height && a.x + a.width > c.x &&
							   a.y + a.height > c.y);
		}
	}

	void ScrollArea::ClampTarget()
	{
		const float x = screenRect.x;
		const float y = screenRect.y;
		const float w = screenRect.width;
		const float h = screenRect.height;
		const float mx = margins.x;
		const float my = margins.y;

		// Following needs a valid index into `children`; a negative one leaves the target where it
		// was.
		if (!manualScroll && !followLocked && selection &&
			selection->selectedIndex >= 0 && selection->selectedIndex < static_cast<std::int32_t>(children.size()))
		{
			const MenuItem& child = *children[static_cast<std::size_t>(selection->selectedIndex)];
			const fpRect& c = child.screenRect;
			// Removing the offset gives the child's place before scrolling, in which the target is
			// expressed. The comparisons below use the place on screen instead, so a child already
			// in view leaves the target alone.
			const float ux = c.x - child.totalOffset.x;
			const float uy = c.y - child.totalOffset.y;
			const float top = y + my;
			const float vh = std::max(h - 2.0f * my, 0.0f);
			const float left = x + mx;
			const float vw = std::max(w - 2.0f * mx, 0.0f);
			if (c.y < top)
				target.y = uy - top;
			// With the view at y 100, height 200 and margin 10, the usable bottom is 290. An
			// unscrolled child at 400 with height 30 gives a target of 430 - 290 = 140. If a child
			// overruns both ends, this later assignment wins and its bottom is aligned.
			if (c.y + c.height > top + vh)
				target.y = uy + c.height - (top + vh);
			if (c.x < left)
				target.x = ux - left;
			if (c.x + c.width > left + vw)
				target.x = ux + c.width - (left + vw);
		}

		fpVector2 lo;
		fpVector2 hi;
		GetScrollLimits(lo, hi);
		target.x = std::min(std::max(target.x, lo.x), hi.x);
		target.y = std::min(std::max(target.y, lo.y), hi.y);
	}

	void ScrollArea::GetScrollLimits(fpVector2& lo, fpVector2& hi) const
	{
		const float x = screenRect.x;
		const float y = screenRect.y;
		float left = std::numeric_limits<float>::max();
		float top = left;
		float right = -left;
		float bottom = -left;
		if (fixedContent)
		{
			// contentRect is relative to the area's corner, so it is moved to screen coordinates
			// like those of the children.
			left = contentRect.x + x;
			top = contentRect.y + y;
			right = left + contentRect.width;
			bottom = top + contentRect.height;
		}
		else
		{
			for (const std::shared_ptr<MenuItem>& child : children)
			{
				const fpRect& c = child->screenRect;
				const float cx = c.x - child->totalOffset.x;
				const float cy = c.y - child->totalOffset.y;
				left = std::min(left, cx);
				top = std::min(top, cy);
				right = std::max(right, cx + c.width);
				bottom = std::max(bottom, cy + c.height);
			}
		}
		// Without children the bounds still hold their extreme start values, which must not reach
		// the arithmetic below.
		if (!fixedContent && children.empty())
		{
			lo = hi = fpVector2{};
			return;
		}
		const float mx = margins.x;
		const float my = margins.y;
		// With the view at y 100, height 200, margin 10 and content from 110 to 500, lo.y is 0 and
		// the extent is 390 - 200 + 20 = 210. Scrolling by 210 puts the content's end at 290, one
		// margin above the view's bottom. The extent is never negative, so lo never exceeds hi.
		lo = fpVector2{std::min(left - x - mx, 0.0f), std::min(top - y - my, 0.0f)};
		const fpVector2 extent{std::max(right - left - screenRect.width + 2.0f * mx, 0.0f),
			std::max(bottom - top - screenRect.height + 2.0f * my, 0.0f)};
		hi = lo + extent;
	}

	void ScrollArea::Draw(DrawContext& context)
	{
		if (hidden || clipped)
			return;
		// The batch is expected to be open on entry and is left open. It is closed around each
		// scissor change so that quads added before and after the change stay in separate batches.
		GenericBatch* batch = context.quadBatch;
		if (batch != nullptr)
			batch->End();

		MenuItem* raised = nullptr;
		if (raiseSelected)
		{
			const std::shared_ptr<MenuItem> selected = selection->GetSelected();
			if (selected && !selected->hidden)
			{
				// Hidden only for the base pass, then restored and drawn last, so that it lies
				// over its siblings but still inside the scissor rectangle.
				selected->hidden = true;
				raised = selected.get();
			}
		}

		if (context.scissor)
			context.scissor(context.GetViewport(), screenRect);
		if (batch != nullptr)
			batch->Begin(fpMatrix4::Identity(), 1, nullptr);

		MenuItem::Draw(context);
		if (raised != nullptr)
		{
			raised->hidden = false;
			raised->Draw(context);
		}

		if (batch != nullptr)
			batch->End();
		// An empty rectangle lifts the restriction before the batch reopens for whatever the
		// caller draws next.
		if (context.scissor)
			context.scissor(context.GetViewport(), std::nullopt);
		if (batch != nullptr)
			batch->Begin(fpMatrix4::Identity(), 1, nullptr);
	}
}
