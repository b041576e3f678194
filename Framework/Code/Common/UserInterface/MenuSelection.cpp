/*
 * Keeps one of an item's direct children selected and moves that choice by highlight or by
 * directional input. Refresh lets a highlighted child take over and replaces a choice that can no
 * longer be selected, while HandleInput activates the choice or steps it through Move, which asks
 * FindInDirection for a target. The choice is stored as an index into the owner's live child list,
 * so it names a position rather than a particular child.
 */
#include "Common/UserInterface/MenuSelection.h"

#include "Common/Audio/ISoundPlayer.h"
#include "Common/Input/InputHandler.h"
#include "Common/Shared/GeometryTools.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Common/UserInterface/MenuItem.h"
#include "Common/UserInterface/MenuTools.h"

#include <cmath>

namespace vek
{
	namespace
	{
		fpVector2 Centre(const fpRect& r)
		{
			return fpVector2{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
		}

		float Distance(const fpVector2& a, const fpVector2& b)
		{
			return (a - b).Length();
		}
	}

	std::int32_t MenuSelection::IndexOf(const MenuItem* item) const
	{
		for (std::size_t i = 0; i < owner->children.size(); ++i)
		{
			if (owner->children[i].get() == item)
				return static_cast<std::int32_t>(i);
		}
		return -1;
	}

	std::shared_ptr<MenuItem> MenuSelection::GetSelected() const
	{
		// The bound is tested against the current list, which may have shrunk since the choice was
		// made. A chosen child that stops being selectable reads as no selection here, although
		// selectedIndex still points at it until Refresh or Deselect runs.
		if (selectedIndex < 0 || selectedIndex >= static_cast<std::int32_t>(owner->children.size()))
			return nullptr;
		const std::shared_ptr<MenuItem>& item = owner->children[static_cast<std::size_t>(selectedIndex)];
		return item->IsSelectable() ? item : nullptr;
	}

	bool MenuSelection::Select(const std::shared_ptr<MenuItem>& item)
	{
		// The old child is told first and the index looked up afterwards, so a list changed by
		// OnDeselected is searched as it now stands. An item that is not a child leaves nothing
		// selected.
		Deselect();
		selectedIndex = IndexOf(item.get());
		if (selectedIndex < 0)
			return false;
		item->OnSelected();
		return true;
	}

	void MenuSelection::Deselect()
	{
		// GetSelected filters out a child that is no longer selectable, so such a child gets no
		// OnDeselected from here. Refresh makes that call itself.
		if (const std::shared_ptr<MenuItem> selected = GetSelected())
			selected->OnDeselected();
		selectedIndex = -1;
	}

	bool MenuSelection::SelectFirst()
	{
		for (std::size_t i = 0; i < owner->children.size(); ++i)
		{
			// The copied pointer keeps the child alive through the callbacks, even if one of them
			// takes it out of the list.
			const std::shared_ptr<MenuItem> child = owner->children[i];
			if (!child->IsSelectable())
				continue;
			if (const std::shared_ptr<MenuItem> selected = GetSelected())
				selected->OnDeselected();
			selectedIndex = static_cast<std::int32_t>(i);
			child->OnSelected();
			return true;
		}
		return false;
	}

	bool MenuSelection::Move(const fpVector2& direction)
	{
		const std::shared_ptr<MenuItem> selected = GetSelected();
		if (!selected)
			return SelectFirst();
		const std::shared_ptr<MenuItem> target = FindInDirection(*selected, direction, flags);
		if (!target)
			return false;
		Select(target);
		return true;
	}

	std::shared_ptr<MenuItem> MenuSelection::FindInDirection(const MenuItem& from, const fpVector2& d,
		std::int32_t searchFlags) const
	{
		// From centre (50, 100) with direction (0, 1), the segments run ahead to (50, 10100) and
		// behind to (50, -9900), in the coordinates of the children's local rectangles.
		constexpr float Reach = 10000.0f;
		const fpVector2 c = Centre(from.localRect);
		const fpVector2 ahead = c + d * Reach;
		const fpVector2 behind = c - d * Reach;

		std::shared_ptr<MenuItem> forward, wrap, offAxis;
		float forwardDistance = 0.0f, wrapDistance = 0.0f, offAxisDistance = 0.0f;
		for (const std::shared_ptr<MenuItem>& child : owner->children)
		{
			if (child.get() == &from || !child->IsSelectable())
				continue;
			fpVector2 hit;
			if (IntersectSegmentRect(c, ahead, hit, child->localRect))
			{
				const float distance = Distance(c, hit);
				if (!forward || distance < forwardDistance)
				{
					forward = child;
					forwardDistance = distance;
				}
			}
			else if (IntersectSegmentRect(c, behind, hit, child->localRect))
			{
				const float distance = Distance(c, hit);
				// Behind, the farthest hit wins, which makes the move come round to the other end:
				// in a column centred at y 20, 60 and 100, moving down from 100 picks the child at
				// 20, not the one at 60.
				if (!wrap || distance > wrapDistance)
				{
					wrap = child;
					wrapDistance = distance;
				}
			}
			else
			{
				const fpVector2 u = Centre(child->localRect) - c;
				// For a unit direction the dot product is the distance ahead, so a centre level
				// with this one or behind it is dropped. An offset of (100, 60) with direction (1,
				// 0) gives 100 and qualifies.
				if (u.x * d.x + u.y * d.y > 0.5f)
				{
					const float distance = u.Length();
					if (!offAxis || distance < offAxisDistance)
					{
						offAxis = child;
						offAxisDistance = distance;
					}
				}
			}
		}

		const bool horizontal = std::fabs(d.x) > 0.5f;
		const bool wrapping = (searchFlags & (horizontal ? WrapHorizontally : WrapVertically)) != 0;
		const bool preferWrap = (searchFlags & (horizontal ? PreferWrapHorizontally : PreferWrapVertically)) != 0;
		if (forward)
			return forward;
		// The preference only changes the order: without the matching wrap flag the wrap candidate
		// is still passed over.
		if (preferWrap)
		{
			if (wrapping && wrap)
				return wrap;
			return offAxis;
		}
		if (offAxis)
			return offAxis;
		return wrapping ? wrap : nullptr;
	}

	void MenuSelection::Refresh()
	{
		// The pointer takes the selection: with several highlighted children
		// the last one ends up selected.
		// Runs every update: no copy of the list. A child's OnSelected may
		// change it, so the bound is read again each step and the child is
		// held through its selection.
		for (std::size_t i = 0; i < owner->children.size(); ++i)
		{
			if (static_cast<std::int32_t>(i) == selectedIndex)
				continue;
			const MenuItem& child = *owner->children[i];
			if (child.IsSelectable() && child.IsHighlighted())
			{
				const std::shared_ptr<MenuItem> held = owner->children[i];
				Select(held);
			}
		}

		if (selectedIndex >= 0 && selectedIndex < static_cast<std::int32_t>(owner->children.size()))
		{
			const std::shared_ptr<MenuItem> lost = owner->children[static_cast<std::size_t>(selectedIndex)];
			if (!lost->IsSelectable())
			{
				// Called directly because Deselect would skip a child that is not selectable. The
				// lost child's rectangle then serves as the start of a search to the right.
				lost->OnDeselected();
				if (const std::shared_ptr<MenuItem> next = FindInDirection(*lost, fpVector2{1.0f, 0.0f}, flags))
					Select(next);
				else
				{
					// Nothing may be selectable at all: the lost child's index
					// must not stay behind as if it were still chosen.
					selectedIndex = -1;
					SelectFirst();
				}
			}
		}

		// Covers an update that began with no selection, and an index now past the end of a
		// shortened list.
		if (!GetSelected() && (flags & KeepSelection) != 0)
			SelectFirst();
	}

	bool MenuSelection::HandleInput(UserInput& input)
	{
		if (MenuTools::MenuAcceptPressed(input))
		{
			if (const std::shared_ptr<MenuItem> selected = GetSelected())
			{
				selected->Activate();
				return true;
			}
		}

		static const struct
		{
			const char* action;
			fpVector2 direction;
		} moves[] = {{"menu_up", {0.0f, -1.0f}}, {"menu_down", {0.0f, 1.0f}}, {"menu_left", {-1.0f, 0.0f}},
			{"menu_right", {1.0f, 0.0f}}};
		bool moved = false;
		bool anyMove = false;
		// Each step starts from the selection the previous one left, so up and right in the same
		// update move twice.
		for (const auto& move : moves)
		{
			if (InputHandler::WasActionRepeated(input, move.action))
			{
				anyMove = true;
				moved = Move(move.direction);
			}
		}
		if (!anyMove || !moved)
			return false;

		const MenuComponents* components = owner->components;
		if (components != nullptr && !components->sounds.select.empty() && components->soundPlayer)
			components->soundPlayer->Play(components->sounds.select.c_str(), 0, fpVector3{0.0f, 0.0f, 0.0f}, 1.0f,
				1.0f, 0);
		return true;
	}
}
