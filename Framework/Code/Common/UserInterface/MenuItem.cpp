/*
 * Derives a widget's rectangle from the outline in its sprite, then drives the sprite from that
 * rectangle. Construction updates and measures the sprite, records its offset from the rectangle,
 * and only then builds the children. Later, SyncSpriteToLayout carries keyframe motion into the
 * rectangle and moves the sprite to match, doing nothing while the cached rectangles still agree.
 * Input, update and drawing visit the children through ChildWalk, which the item notifies of
 * removals and of its own destruction. Animation ranges are checked after the sprite advances and
 * report their end through OnAnimationEvent.
 */
#include "Common/UserInterface/MenuItem.h"

#include "Common/Definitions/FrameworkConstants.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Shared/MatrixTools.h"
#include "Common/Shared/PolygonTools.h"
#include "Common/UserInterface/MenuTools.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace vek
{
	namespace
	{
		// The nine anchor names, exactly as written (case matters).
		bool ParseAnchor(std::string_view text, std::int32_t& alignment)
		{
			// The position in this table is the alignment value, so "se" gives 4 and reordering
			// the names would change every anchor. Unknown text leaves the alignment as it was.
			static constexpr std::string_view Names[9] = {"c", "n", "ne", "e", "se", "s", "sw", "w", "nw"};
			for (std::int32_t i = 0; i < 9; ++i)
			{
				if (text == Names[i])
				{
					alignment = i;
					return true;
				}
			}
			return false;
		}

		// "all", "none", or every edge letter found anywhere in the text.
		std::int32_t ParseResize(std::string_view text)
		{
			if (text == "all")
				return MenuItem::ResizeAll;
			if (text == "none")
				return 0;
			// "ne" sets top and right. As letters count wherever they stand, a word such as
			// "center" sets the same two edges.
			std::int32_t flags = 0;
			if (text.find('n') != std::string_view::npos)
				flags |= MenuItem::ResizeTop;
			if (text.find('s') != std::string_view::npos)
				flags |= MenuItem::ResizeBottom;
			if (text.find('e') != std::string_view::npos)
				flags |= MenuItem::ResizeRight;
			if (text.find('w') != std::string_view::npos)
				flags |= MenuItem::ResizeLeft;
			return flags;
		}

		fpVector2 Translation(const fpMatrix4& matrix)
		{
			return fpVector2{MatrixTools::At(matrix, 12), MatrixTools::At(matrix, 13)};
		}

		bool AnimatedTimeline(const Sprite* sprite)
		{
			// A moving ancestor moves this sprite too, so one timeline with more than a single
			// frame anywhere up the chain is enough.
			for (; sprite != nullptr; sprite = sprite->parent)
			{
				if (sprite->lastFrameIndex != 0)
					return true;
			}
			return false;
		}
	}

	MenuItem::MenuItem(MenuComponents& menuComponents, MenuItem* newParent, const MenuProperties& properties,
		const SpriteRef& spriteRef, std::int32_t flags)
		: Surface<MenuItem>(fpRect{}), sprite(spriteRef), name(properties.name), creationFlags(flags),
		  components(&menuComponents)
	{
		InitFromProperties(newParent, properties);
	}

	MenuItem::MenuItem(const fpRect& rect, MenuComponents& menuComponents)
		: Surface<MenuItem>(rect), components(&menuComponents), baseRect(rect)
	{
		InitFromProperties(nullptr, MenuProperties());
	}

	MenuItem::MenuItem(const fpRect& rect, MenuComponents& menuComponents, const MenuProperties& properties,
		const SpriteRef& spriteRef)
		: Surface<MenuItem>(rect), sprite(spriteRef), name(properties.name), components(&menuComponents),
		  baseRect(rect)
	{
		InitFromProperties(nullptr, properties);
	}

	MenuItem::~MenuItem()
	{
		// A handler may destroy the item while its children are being walked; clearing the owner
		// keeps those walks from pointing at a dead item.
		for (ChildWalk* walk = walks_; walk != nullptr; walk = walk->outer)
			walk->owner = nullptr;
	}

	void MenuItem::InitFromProperties(MenuItem* newParent, const MenuProperties& properties)
	{
		if (properties.Size() > 0)
		{
			if (const Variant* align = properties.Find("align"))
				ParseAnchor(align->ToString(), alignment);
			if (const Variant* resize = properties.Find("resize"))
				resizeFlags = ParseResize(resize->ToString());
			if (const Variant* screenValue = properties.Find("screen"))
				screen = screenValue->ToInt();
		}

		color = Color4{1.0f, 1.0f, 1.0f, 1.0f};
		cachedParentRect = fpRect{};
		cachedRect = fpRect{};
		animStart = animEnd = 0;
		animLoop = animPlaying = false;
		layoutDirty = true;
		autoRefresh = MenuTools::GetFrameworkConstants().autoRefreshMenus;

		if (newParent != parent)
		{
			// Sets only the upward link. A later AddChild on the same parent finds it already in
			// place and skips the second layout.
			parent = newParent;
			UpdateLayout();
		}
		if (!sprite)
			return;

		// A zero time step brings the sprite up to date without advancing it, before its outline
		// and world matrix are read.
		sprite->Update(0.0f, true, false);
		InitRectFromSprite();
		// Needs the rectangle measured just above: a sprite origin at (110, 60) with the
		// rectangle's corner at (100, 50) gives (10, 10), which SyncSpriteToLayout later adds
		// back.
		spriteOffset = Translation(sprite->worldMatrix) - fpVector2{screenRect.x, screenRect.y};
		if ((creationFlags & NoChildrenFromSprite) == 0)
			MenuTools::BuildChildren(*components, this);
		if (!autoRefresh)
			autoRefresh = AnimatedTimeline(sprite.node);
	}

	void MenuItem::InitRectFromSprite()
	{
		std::vector<fpVector2> points;
		// The shape named "bounds" is preferred, then the sprite's bounds shape; with neither, the
		// rectangle stays as it was.
		if (!sprite->GetShapePoints("bounds", points, false, true))
		{
			points.clear();
			if (!sprite->GetBoundsShapePoints(points))
				return;
		}
		if (!boundsShape)
			boundsShape = std::make_shared<Polygon>();
		boundsShape->points = std::move(points);
		boundsShape->Refresh();

		const Polygon& shape = *boundsShape;
		fpRect box;
		if (shape.rotation != 0.0f)
			box = PolygonBounds(shape.points, shape.rotation, shape.rotation);
		else
			box = fpRect{shape.bounds.x * shape.scale.x, shape.bounds.y * shape.scale.y,
				shape.bounds.width * shape.scale.x, shape.bounds.height * shape.scale.y};
		box.x += shape.position.x;
		box.y += shape.position.y;

		const fpRect anchor = GetAnchorOffset();
		const fpRect rect{box.x - anchor.x + totalOffset.x, box.y - anchor.y + totalOffset.y, box.width - anchor.width,
			box.height - anchor.height};
		designRect = localRect = rect;
		UpdateLayout();
		// If the offset here is (5, 0) and rect.x is 105, baseRect.x becomes 100; a later keyframe
		// offset of 8 then gives 108, not 113.
		frameOrigin = sprite->GetCurrentKeyframe().offset;
		// The outline stands where the current keyframe puts it; the base
		// rectangle is the one without that motion, so that a later keyframe's
		// offset is not added to this one's.
		baseRect = fpRect{rect.x - frameOrigin.x, rect.y - frameOrigin.y, rect.width, rect.height};
	}

	void MenuItem::SyncRectToSpriteFrame()
	{
		// An item without a parent, such as a menu, gets its rectangle from elsewhere, and
		// keyframe motion must not overwrite it.
		if (parent == nullptr)
			return;
		const fpVector2 pos = sprite ? sprite->GetCurrentKeyframe().offset : fpVector2{};
		if (sprite && pos == frameOrigin)
			return;
		frameOrigin = pos;
		designRect = localRect = fpRect{baseRect.x + pos.x, baseRect.y + pos.y, baseRect.width, baseRect.height};
		UpdateLayout();
	}

	void MenuItem::SyncSpriteToLayout()
	{
		SyncRectToSpriteFrame();
		if (!sprite || sprite->parent == nullptr || parent == nullptr)
			return;
		// Skips the work while neither rectangle has changed. InvalidateBounds zeroes both caches
		// to get past this test.
		if (parent->screenRect == cachedParentRect && screenRect == cachedRect)
			return;
		cachedParentRect = parent->screenRect;
		cachedRect = screenRect;

		// Inverts the offset taken at construction and converts to the parent sprite's space. The
		// keyframe offset is already in screenRect, so it comes off here to avoid counting it
		// twice: rectangle corner (100, 50), spriteOffset (10, 10), frameOrigin (5, 0) and parent
		// at (100, 50) give (5, 10).
		const fpVector2 target =
			spriteOffset + fpVector2{screenRect.x, screenRect.y} - frameOrigin - Translation(sprite->parent->worldMatrix);
		if (target != sprite->position)
			sprite->dirty = true;
		sprite->position = target;
		sprite->Update(0.0f, false, false);
	}

	bool MenuItem::HandleInput(UserInput& input)
	{
		if (hidden)
			return false;
		return HandleInputChildren(input);
	}

	bool MenuItem::HandleInputChildren(UserInput& input)
	{
		// Runs opposite to the drawing order, so the child drawn on top is offered the input
		// first.
		ChildWalk walk(*this, ChildWalk::LastToFirst);
		std::shared_ptr<MenuItem> child;
		while (walk.Next(child))
		{
			if (!child->hidden && child->HandleInput(input))
				return true;
		}
		return false;
	}

	void MenuItem::Update(UpdateContext& context)
	{
		if (hidden)
			return;
		if (sprite)
		{
			if (layoutDirty || autoRefresh)
			{
				SyncSpriteToLayout();
				layoutDirty = false;
			}
			// The colour and the end-of-range check both depend on the frame reached here, so they
			// have to follow this call.
			sprite->Update(context.timeStep, false, false);
			color = sprite->worldColor;
			CheckAnimationEnd();
		}
		ChildWalk walk(*this, ChildWalk::LastToFirst);
		std::shared_ptr<MenuItem> child;
		while (walk.Next(child))
		{
			if (!child->hidden)
				child->Update(context);
		}
	}

	void MenuItem::CheckAnimationEnd()
	{
		if (!animPlaying)
			return;
		// The end frame is exclusive: with a range of 10 to 20, frame 19 plays on and frame 20
		// ends it. A frame below the start also counts as the end, which covers a timeline that
		// wrapped round.
		const std::int32_t frame = static_cast<std::int32_t>(sprite->frame);
		if (frame < animEnd && frame >= animStart)
			return;
		if (animLoop)
		{
			sprite->Play(static_cast<std::uint32_t>(std::max(animStart, 0)), false);
			return;
		}
		// SetFrame clamps to the timeline; a range ending before frame 0 (an
		// empty timeline's) stops on frame 0.
		sprite->SetFrame(static_cast<std::uint32_t>(std::max(animEnd, 0)));
		sprite->playing = false;
		sprite->stopAtEnd = false;
		animPlaying = false;
		// Raised last because a handler may start the next animation, as Menu does after "intro";
		// clearing animPlaying after the call would stop it again.
		OnAnimationEvent(GetAnimationName());
	}

	void MenuItem::Draw(DrawContext& context)
	{
		if (hidden || clipped)
			return;
		if (sprite)
		{
			if (layoutDirty || autoRefresh)
			{
				SyncSpriteToLayout();
				layoutDirty = false;
			}
			if (context.quadBatch != nullptr)
				sprite->DrawSingle(*context.quadBatch);
		}
		ChildWalk walk(*this, ChildWalk::FirstToLast);
		std::shared_ptr<MenuItem> child;
		while (walk.Next(child))
		{
			if (!child->hidden)
				child->Draw(context);
		}
	}

	bool MenuItem::IsSelectable() const
	{
		return !hidden && !frozen && !unselectable && (creationFlags & NeverSelectable) == 0;
	}

	void MenuItem::OnAnimationEvent(const std::string& eventName)
	{
		if (onAnimationEvent)
			onAnimationEvent(eventName);
	}

	std::shared_ptr<MenuItem> MenuItem::FindChild(const std::string& childName) const
	{
		// Searches from the back, so among children with the same name the one added last is
		// found.
		for (auto it = children.rbegin(); it != children.rend(); ++it)
		{
			if ((*it)->name == childName)
				return *it;
		}
		return nullptr;
	}

	MenuItem* MenuItem::FindChildPtr(const std::string& childName) const
	{
		// The returned pointer owns nothing; it is valid only as long as something else, such as
		// the children list, holds the child.
		return FindChild(childName).get();
	}

	void MenuItem::AddChild(const std::shared_ptr<MenuItem>& child)
	{
		// The former parent's list is not touched. To move a child, remove it there first: a
		// RemoveChild made afterwards would clear the new parent link.
		children.push_back(child);
		if (child->parent != this)
		{
			child->parent = this;
			child->UpdateLayout();
		}
	}

	bool MenuItem::RemoveChild(const MenuItem* child)
	{
		const auto found = std::find_if(children.begin(), children.end(),
			[child](const std::shared_ptr<MenuItem>& item) { return item.get() == child; });
		if (found == children.end())
			return false;
		// Holds a reference across the erase, which might otherwise destroy the child before its
		// parent link is cleared.
		const std::shared_ptr<MenuItem> removed = *found;
		const std::ptrdiff_t at = found - children.begin();
		children.erase(found);
		removed->parent = nullptr;
		// Walks in progress hold a position in this list, so each is told which index went away.
		for (ChildWalk* walk = walks_; walk != nullptr; walk = walk->outer)
			walk->Removed(at);
		return true;
	}

	void MenuItem::PlayAnimation(const std::string& label, bool loop)
	{
		if (!sprite)
			return;
		if (label.empty())
		{
			animStart = 0;
			// One short of the last frame: a range counts as finished on
			// reaching its end frame.
			animEnd = static_cast<std::int32_t>(sprite->lastFrameIndex) - 1;
		}
		else
		{
			const mapped_const_string_ref interned = InternStdString(label);
			animStart = sprite->FindLabel(interned);
			// The range runs from the label's frame to the end found for that label; a negative
			// result for either means there is nothing to play.
			animEnd = sprite->FindAnimation(interned);
			if (animStart < 0 || animEnd < 0)
				return;
		}
		animLoop = loop;
		animPlaying = true;
		sprite->Play(static_cast<std::uint32_t>(animStart), true);
		// Makes the next sync recompute the sprite positions of this item and its descendants. It
		// does not mark the layout dirty, so Update and Draw still decide by layoutDirty or
		// autoRefresh whether to sync.
		InvalidateBounds();
	}

	void MenuItem::GotoLabel(const std::string& label)
	{
		if (!sprite)
			return;
		// Ends any running range without an event. animStart still takes the new label's frame, so
		// GetAnimationName reports that label.
		animLoop = animPlaying = false;
		const mapped_const_string_ref interned = InternStdString(label);
		animStart = sprite->FindLabel(interned);
		sprite->GotoLabel(interned);
		InvalidateBounds();
	}

	bool MenuItem::HasLabel(const std::string& label) const
	{
		return sprite && sprite->FindLabel(InternStdString(label)) >= 0;
	}

	std::string MenuItem::GetAnimationName() const
	{
		if (!sprite || sprite->definition == nullptr || animStart < 0)
			return std::string();
		const auto& labels = sprite->definition->labelsByFrame;
		const auto found = labels.find(static_cast<std::uint32_t>(animStart));
		return found != labels.end() ? std::string(found->second.c_str()) : std::string();
	}

	void MenuItem::InvalidateBounds()
	{
		cachedParentRect = fpRect{};
		cachedRect = fpRect{};
		for (const std::shared_ptr<MenuItem>& child : children)
			child->InvalidateBounds();
	}

	void MenuItem::MarkLayoutDirty()
	{
		layoutDirty = true;
		for (const std::shared_ptr<MenuItem>& child : children)
			child->MarkLayoutDirty();
	}

	void MenuItem::SetAutoRefresh(bool value)
	{
		// The global constant wins: while it is on, refreshing cannot be switched off for a single
		// item.
		if (MenuTools::GetFrameworkConstants().autoRefreshMenus)
			return;
		autoRefresh = value;
		for (const std::shared_ptr<MenuItem>& child : children)
			child->SetAutoRefresh(value);
	}

	Color4 MenuItem::GetColor() const
	{
		Color4 shapeColor{1.0f, 1.0f, 1.0f, 1.0f};
		if (!sprite)
			return shapeColor;
		if (sprite->GetShapeColor("bounds", shapeColor, false, true) ||
			sprite->GetShapeColorByKind(3, shapeColor, false, true))
			return shapeColor;
		// Returns a fresh white, so the result does not depend on what the failed lookups left in
		// shapeColor.
		return Color4{1.0f, 1.0f, 1.0f, 1.0f};
	}
}
