#pragma once

#include "Common/Engine/UpdateContext.h"
#include "Common/Graphics/Sprite.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Polygon.h"
#include "Common/UserInterface/MenuProperties.h"
#include "Common/UserInterface/Surface.h"

#include <boost/smart_ptr/intrusive_ptr.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vek
{
	class MenuComponents;
	struct DrawContext;
	struct UserInput;

	// The sprite a widget shows: the node itself, and the root sprite that
	// keeps it alive (held here). A child sprite built with its root has no
	// owner of its own: its root lives on through the widget tree's root.
	struct SpriteRef
	{
		Sprite* node = nullptr;
		boost::intrusive_ptr<Sprite> owner;

		SpriteRef() = default;
		SpriteRef(Sprite* node, boost::intrusive_ptr<Sprite> owner) : node(node), owner(std::move(owner)) {}
		// A root sprite, held by the reference.
		explicit SpriteRef(const boost::intrusive_ptr<Sprite>& root) : node(root.get()), owner(root) {}

		Sprite* operator->() const { return node; }
		explicit operator bool() const { return node != nullptr; }
	};

	// The node of every widget tree: a rectangle laid out in its parent,
	// usually bound to one sprite that gives it its rectangle, look and
	// animations, with its child items. The item keeps its sprite glued to
	// its laid-out rectangle: when the layout moves the rectangle the sprite
	// follows, and when the sprite's timeline moves it the rectangle follows.
	//
	// Items are held by std::shared_ptr: a parent owns its children, the
	// creator the root. Main thread only.
	class MenuItem : public Surface<MenuItem>
	{
	public:
		// The bits of creationFlags.
		enum CreationFlags : std::int32_t
		{
			NeverSelectable = 1,
			NoChildrenFromSprite = 2,
		};

		// The form every widget uses: the rectangle comes from the sprite's
		// bounds, the children from its child instances.
		MenuItem(MenuComponents& components, MenuItem* parent, const MenuProperties& properties,
			const SpriteRef& sprite, std::int32_t creationFlags);
		// An item without a sprite at rect (scroll areas).
		MenuItem(const fpRect& rect, MenuComponents& components);
		// A root at rect with a sprite (menus).
		MenuItem(const fpRect& rect, MenuComponents& components, const MenuProperties& properties,
			const SpriteRef& sprite);
		~MenuItem() override;

		// False when hidden; otherwise HandleInputChildren.
		virtual bool HandleInput(UserInput& input);
		// Offers the input to the visible children from the last (top-most)
		// to the first; true at the first that takes it.
		bool HandleInputChildren(UserInput& input);
		// Syncs and advances the sprite, watches the playing animation, then
		// updates the visible children from last to first. Nothing when hidden.
		virtual void Update(UpdateContext& context);
		// The sprite, then the visible children first to last. Nothing when
		// hidden or clipped.
		virtual void Draw(DrawContext& context);
		// Not hidden, frozen or unselectable, and not made never selectable.
		virtual bool IsSelectable() const;
		virtual bool IsHighlighted() const { return false; }
		virtual void OnSelected() {}
		virtual void OnDeselected() {}
		// "menu_accept" on the selected item.
		virtual void Activate() {}
		// Calls onAnimationEvent with the name when it is set.
		virtual void OnAnimationEvent(const std::string& name);

		// The direct child of that name, searched from the last child, so the
		// later of two namesakes wins; grandchildren are not searched.
		std::shared_ptr<MenuItem> FindChild(const std::string& childName) const;
		MenuItem* FindChildPtr(const std::string& childName) const;
		// Appends the child, makes this its parent and lays it out.
		void AddChild(const std::shared_ptr<MenuItem>& child);
		// Takes the child out of the children (its parent is cleared); false
		// when it is not one of them. Allowed during a walk of the children
		// (Update, HandleInputChildren, Draw): the walk does not visit the child
		// after its removal and visits every other child once.
		bool RemoveChild(const MenuItem* child);

		// Plays the label's range (the whole timeline but its last frame for an
		// empty name); a label the sprite lacks leaves the item as it was. A
		// range played once ends with slot OnAnimationEvent, once.
		void PlayAnimation(const std::string& label, bool loop);
		// Jumps to the label without playing (the sprite reports a missing one).
		void GotoLabel(const std::string& label);
		bool HasLabel(const std::string& label) const;
		// The label on the first frame of the range played last, or "".
		std::string GetAnimationName() const;

		// Forces the next sprite sync of this item and its descendants.
		void InvalidateBounds();
		void MarkLayoutDirty();
		// On this item and its descendants; nothing while "AutoRefreshMenus" is on.
		void SetAutoRefresh(bool value);
		// Whether the item and its descendants follow their sprites' motion
		// every frame; items whose sprites never move switch it off.
		void SetAnimatedBounds(bool value) { SetAutoRefresh(value); }
		// Lays the item out at the absolute rectangle (a change below 1e-5 in
		// every value does nothing), solving for its local rectangle against
		// its anchor and stretch rules.
		void PlaceAtAbsoluteRect(const fpRect& rect) { SetScreenRect(rect); }
		// The rectangle follows the sprite's keyframe, then the sprite the
		// rectangle.
		void SyncSpriteToLayout();
		// The colour of the "bounds" shape (or the shape of kind 3) times the
		// sprite's world colour; white without either.
		Color4 GetColor() const;

		std::function<void(const std::string& name)> onAnimationEvent;
		SpriteRef sprite;
		std::string name;
		// No input, update, draw or selection for the item and its subtree.
		bool hidden = false;
		bool frozen = false;
		bool unselectable = false;
		// Not drawn, but updated and selectable (outside a scroll area's view).
		bool clipped = false;
		std::int32_t creationFlags = 0;
		// The sprite's world colour after each update.
		Color4 color{1.0f, 1.0f, 1.0f, 1.0f};
		// The view the item belongs to inside a combo-screen menu.
		std::int32_t screen = 0;
		MenuComponents* components = nullptr;
		// The sprite's world translation minus the laid-out corner, taken when built.
		fpVector2 spriteOffset;
		// The rectangles at the last sprite sync; both zero force the next.
		fpRect cachedParentRect;
		fpRect cachedRect;
		// The rectangle from the sprite's bounds, without keyframe motion.
		fpRect baseRect;
		// The sprite's keyframe offset at the last rectangle sync.
		fpVector2 frameOrigin;
		std::shared_ptr<Polygon> boundsShape;
		std::int32_t animStart = 0;
		std::int32_t animEnd = 0;
		bool animLoop = false;
		bool animPlaying = false;
		bool layoutDirty = true;
		bool autoRefresh = false;

	protected:
		// Reads "align", "resize" and "screen", resets the item's state, sets
		// the parent, and with a sprite takes its rectangle and builds the
		// children from it.
		void InitFromProperties(MenuItem* newParent, const MenuProperties& properties);
		// The rectangle from the sprite's "bounds" outline (or its shape of
		// kind 3); without either the item keeps its rectangle.
		void InitRectFromSprite();
		// The rectangle follows the sprite's current keyframe offset.
		void SyncRectToSpriteFrame();
		// The range being watched ended: loop it, or stop on its end and report.
		void CheckAnimationEnd();

		// A walk over the children that copies nothing, run every frame: it
		// steps by index and holds the child it hands out, so that a child
		// that removes itself lives until its call returns. RemoveChild moves
		// the walks of its item over the gap (the walk tolerates the removal
		// rather than deferring it): a child taken out is not visited after
		// that, no other is skipped or visited twice. A child added during the
		// walk waits for the next one. Code that edits the list directly gets
		// no such care, only a walk that stays inside the list. The walk ends
		// early when its item is destroyed by a child's call.
		struct ChildWalk
		{
			enum Direction
			{
				FirstToLast,
				LastToFirst,
			};

			ChildWalk(MenuItem& item, Direction direction)
				: owner(&item), outer(item.walks_), reverse(direction == LastToFirst)
			{
				const auto count = static_cast<std::ptrdiff_t>(item.children.size());
				next = reverse ? count - 1 : 0;
				end = reverse ? -1 : count;
				// The item lists its walks, on the stack, until each one's
				// destructor takes it off again; GCC 12 at -O3 sees only the
				// store of a local's address, not that restore.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
				item.walks_ = this;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
			}
			~ChildWalk()
			{
				if (owner != nullptr)
					owner->walks_ = outer;
			}
			ChildWalk(const ChildWalk&) = delete;
			ChildWalk& operator=(const ChildWalk&) = delete;

			// The next child into hold; false at the end.
			bool Next(std::shared_ptr<MenuItem>& hold)
			{
				if (owner == nullptr)
					return false;
				const auto count = static_cast<std::ptrdiff_t>(owner->children.size());
				if (reverse)
				{
					next = std::min(next, count - 1);
					if (next < 0)
						return false;
					hold = owner->children[static_cast<std::size_t>(next--)];
					return true;
				}
				end = std::min(end, count);
				if (next >= end)
					return false;
				hold = owner->children[static_cast<std::size_t>(next++)];
				return true;
			}

			// The child at that index was taken out.
			void Removed(std::ptrdiff_t at)
			{
				if (reverse)
				{
					if (at <= next)
						--next;
					return;
				}
				if (at < next)
					--next;
				if (at < end)
					--end;
			}

			MenuItem* owner;
			ChildWalk* outer;
			bool reverse;
			// The index of the next child to visit, and the one the walk stops at.
			std::ptrdiff_t next = 0;
			std::ptrdiff_t end = 0;
		};

	private:
		// The walks over the children under way, innermost first.
		ChildWalk* walks_ = nullptr;
	};
}
