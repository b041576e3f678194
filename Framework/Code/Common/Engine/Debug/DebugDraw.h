#pragma once

#include "Common/Graphics/FontLayout.h"
#include "Common/Shared/Color.h"
#include "Common/Shared/Mutex.h"
#include "Common/Shared/PooledObject.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"
#include "OpenGL/Graphics/ViewProjection.h"

#include <boost/intrusive_ptr.hpp>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	class Font;
	class TextureHandler;
	struct DrawContext;

	// A thread-safe queue of timed debug shapes and texts: game code on any
	// thread adds coloured rectangles, lines and texts while it runs, the game
	// ages the queue once per update, and the drawing shows what is queued.
	// Every record carries the seconds it has left; an update that finds them
	// already below 0 drops it, so a record of duration 0 lives through exactly
	// one update and is dropped by the next.
	//
	// Texts are laid out by the update that first sees them (on the main
	// thread, where layouts live), never by the adding thread. Texts of a group
	// share a box and stand one under the other from its top.
	//
	// Every operation but construction and destruction holds the queue's lock
	// for its whole run; the lock is not re-entrant, so nothing called under it
	// calls back into the queue.
	class DebugDraw
	{
	public:
		// The base of every queued record: pooled by size and shared through
		// an intrusive count, so adding and dropping records allocates nothing
		// from the heap once the pools have grown. The count is atomic: a
		// reference handed out by GetRecords may be dropped on any thread.
		struct ShapeData : public PooledObjectThreadSafe
		{
			ShapeData() = default;
			ShapeData(const ShapeData&) = delete;
			ShapeData& operator=(const ShapeData&) = delete;
			virtual ~ShapeData() = default;

			float remainingTime = 0.0f;
			// Cleared by the update that finds remainingTime below 0.
			bool alive = true;
			std::atomic<std::int32_t> refCount{0};

			friend void intrusive_ptr_add_ref(ShapeData* shape)
			{
				shape->refCount.fetch_add(1, std::memory_order_relaxed);
			}
			friend void intrusive_ptr_release(ShapeData* shape)
			{
				if (shape->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
					delete shape;
			}
		};
		using ShapePtr = boost::intrusive_ptr<ShapeData>;

		// A filled rectangle.
		struct FillData : public ShapeData
		{
			fpRect rect;
			Color32 colour;
		};

		// A line segment.
		struct LineData : public ShapeData
		{
			fpVector2 from;
			fpVector2 to;
			Color32 colour;
		};

		// A text, at a position (loose texts) or in its group's box.
		struct TextData : public ShapeData
		{
			std::string text;
			// Empty until an update lays the text out; only touched under the
			// lock, on the main thread.
			FontLayoutPtr layout;
			Color32 colour;
			// The top-left corner of a loose text.
			fpVector2 position;
		};
		using TextPtr = boost::intrusive_ptr<TextData>;

		// The texts of one owner: laid out in the box, stacked from its top in
		// the order of adding. A group is not aged and stays, even empty, until
		// a clear.
		struct TextGroupData : public ShapeData
		{
			std::int32_t key = 0;
			std::vector<TextPtr> items;
			fpRect box;
		};

		// The lists of records, by what they hold. The lists without a kind of
		// their own are aged, purged and cleared like the others.
		static constexpr std::size_t ListCount = 12;
		static constexpr std::size_t LineList = 0;
		static constexpr std::size_t FillList = 1;
		static constexpr std::size_t TextList = 2;
		static constexpr std::size_t GroupList = 7;

		// Texts are laid out with the font through the texture handler (for
		// inline images); neither is owned. Without a font texts stay unlaid
		// and are not drawn.
		DebugDraw(TextureHandler* textures, const Font* font);
		DebugDraw(const DebugDraw&) = delete;
		DebugDraw& operator=(const DebugDraw&) = delete;
		~DebugDraw();

		// Any thread. A negative duration counts as 0 (drawn until the next
		// update but one). The colour is premultiplied by the caller; the
		// rectangle is in the view's units (see SetView).
		void AddFill(const fpRect& rect, float duration, Color32 colour);
		// Any thread; as AddFill.
		void AddLine(const fpVector2& from, const fpVector2& to, float duration, Color32 colour);
		// Any thread: a text whose top-left corner is at the position.
		void AddText(const fpVector2& position, const std::string& text, float duration, Color32 colour);
		// Any thread: a text appended to the group of the key, which is made
		// with the box when there is none yet (an existing group keeps its box).
		void AddGroupText(std::int32_t key, const fpRect& box, const std::string& text, float duration,
			Color32 colour);

		// Once per game update on the main thread: ages every record but the
		// groups themselves, lays out new texts, restacks the groups whose
		// texts came or went, and drops what is no longer alive. A step of 0
		// or less (or no number) changes nothing.
		void Update(float dt);
		// Drops every record of every list. Records referenced elsewhere live
		// on until their last reference goes.
		void Clear();
		// The camera's rectangle: the shapes are in its units from now on, and
		// drawn onto the view's fill layout.
		void SetView(const fpRect& rect);
		// Sets the remaining time of every text of the key's groups to 0, so
		// they go two updates later; an unknown key changes nothing.
		void ExpireGroup(std::int32_t key);
		// Empties every group of the owner's key at once: what a script graph
		// (or any other owner) drew goes with it. An unknown key changes nothing.
		void RemoveOwner(std::int32_t owner);

		// Draws the fills and lines into the context's primitive batch and the
		// laid-out texts into its quad batch, each opened and closed here, so
		// neither may be open on entry. Main thread.
		void Draw(DrawContext& context);

		// A copy of one list's references (an empty list for an index past the
		// last). The records' fields change only under the lock, by updates on
		// the main thread: read them there.
		std::vector<ShapePtr> GetRecords(std::size_t list) const;
		ViewProjection GetViewProjection() const;
		fpRect GetViewRect() const;

		// The batch transform Draw uses: the view rectangle onto the fill
		// rectangle, or the identity while no view (or an empty one) is set.
		static fpMatrix4 ViewTransform(const fpRect& view, const fpRect& fill);

	private:
		void Append(std::size_t list, ShapeData* record, float duration);
		void LayOut(TextData& text, const fpRect& rect, bool wrapped);

		TextureHandler* textures_;
		const Font* font_;
		std::array<std::vector<ShapePtr>, ListCount> lists_;  // guarded by lock_
		ViewProjection viewProjection_;                       // guarded by lock_
		fpRect viewRect_;                                     // guarded by lock_
		mutable Mutex lock_;
	};

	// The game's debug draw, alive while a game runs. Creating one replaces
	// the one before; destroying none does nothing. Main thread.
	void CreateDebugDraw(TextureHandler* textures, const Font* font);
	void DestroyDebugDraw();
	bool HasDebugDraw();
	// Fatal when there is none: only code that runs inside a game asks.
	DebugDraw& GetDebugDraw();

	// One debug draw per entry of the viewport list, appended to the view
	// list; the number of viewports (0, and nothing made, without any).
	std::int32_t CreateViewDebugDraws(TextureHandler* textures, const Font* font);
	// The debug draw of the last viewport; fatal when none was made.
	DebugDraw& GetViewDebugDraw();
	// Empties the view list, at shutdown.
	void DestroyViewDebugDraws();
	std::size_t CountViewDebugDraws();
}
