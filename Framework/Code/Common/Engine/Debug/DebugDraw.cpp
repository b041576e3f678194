/*
 * Holds short-lived shapes and texts that are drawn over the game until their time runs out. The
 * Add calls put records into lists under one lock, Update ages them, lays out new texts and drops
 * the expired ones, and Draw maps the view rectangle onto the viewport and hands the rest to the
 * two batches. A text has nothing to show until an Update has run with a font present. The
 * functions at the end keep one instance for the game and a list of instances for the viewports;
 * these two holders have no lock of their own.
 */
#include "Common/Engine/Debug/DebugDraw.h"

#include "Common/Graphics/CommonPrimitiveBatch.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Graphics/GenericBatch.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/MatrixTools.h"

#include <algorithm>
#include <memory>

namespace vek
{
	namespace
	{
		// Group texts start at the box's top-left corner, each line aligned by
		// itself.
		constexpr std::int32_t GroupTextAlignment = 8;
		constexpr std::int32_t GroupTextAlignMode = 0;

		// The ageing of one record by one step: a record already below 0 is
		// done, so a record of duration 0 survives exactly one update.
		void Age(DebugDraw::ShapeData& record, float dt)
		{
			// The test comes before the subtraction, so the update that takes a record below 0
			// still leaves it to be drawn. With 0.05 seconds and steps of 0.02 the time goes 0.03,
			// 0.01, -0.01, and the fourth update clears alive.
			if (record.remainingTime < 0.0f)
				record.alive = false;
			record.remainingTime -= dt;
		}

		template<class Pointer>
		void RemoveDead(std::vector<Pointer>& list)
		{
			// remove_if keeps the survivors in their order, which the stacking of group texts
			// relies on.
			list.erase(std::remove_if(list.begin(), list.end(), [](const Pointer& record) { return !record->alive; }),
				list.end());
		}

		std::unique_ptr<DebugDraw>& GameDebugDraw()
		{
			static std::unique_ptr<DebugDraw> instance;
			return instance;
		}

		std::vector<std::shared_ptr<DebugDraw>>& ViewDebugDraws()
		{
			static std::vector<std::shared_ptr<DebugDraw>> list;
			return list;
		}
	}

	DebugDraw::DebugDraw(TextureHandler* textures, const Font* font) : textures_(textures), font_(font) {}

	DebugDraw::~DebugDraw() = default;

	// Takes over a record fresh from new, whose count is still 0: held makes it 1 and the list's
	// copy 2, and the list alone keeps it once held goes out of scope. The time is set before the
	// lock is taken because no other thread can see the record yet. The index is not checked; the
	// callers pass the list constants.
	void DebugDraw::Append(std::size_t list, ShapeData* record, float duration)
	{
		// Held from here on, so that a throw below cannot leak the record.
		const ShapePtr held(record);
		// Written as "not above 0" so that no number counts as 0 too.
		record->remainingTime = duration > 0.0f ? duration : 0.0f;
		Mutex::ScopedLock lock(lock_);
		lists_[list].push_back(held);
	}

	void DebugDraw::AddFill(const fpRect& rect, float duration, Color32 colour)
	{
		auto* fill = new FillData;
		fill->rect = rect;
		fill->colour = colour;
		Append(FillList, fill, duration);
	}

	void DebugDraw::AddLine(const fpVector2& from, const fpVector2& to, float duration, Color32 colour)
	{
		auto* line = new LineData;
		line->from = from;
		line->to = to;
		line->colour = colour;
		Append(LineList, line, duration);
	}

	void DebugDraw::AddText(const fpVector2& position, const std::string& text, float duration, Color32 colour)
	{
		auto* record = new TextData;
		record->text = text;
		record->colour = colour;
		record->position = position;
		Append(TextList, record, duration);
	}

	void DebugDraw::AddGroupText(std::int32_t key, const fpRect& box, const std::string& text, float duration,
		Color32 colour)
	{
		// Made and filled before the lock is taken, so the string copy does not hold up other
		// threads.
		const TextPtr record(new TextData);
		record->text = text;
		record->colour = colour;
		record->remainingTime = duration > 0.0f ? duration : 0.0f;

		Mutex::ScopedLock lock(lock_);
		std::vector<ShapePtr>& groups = lists_[GroupList];
		TextGroupData* group = nullptr;
		for (const ShapePtr& existing : groups)
		{
			auto* candidate = static_cast<TextGroupData*>(existing.get());
			if (candidate->key == key)
			{
				group = candidate;
				break;
			}
		}
		// A group is made only when the search found none, all under one lock, so a key has at
		// most one group and the search may stop at its first match.
		if (group == nullptr)
		{
			// The pool has a lock of its own, so the group is made in place.
			group = new TextGroupData;
			groups.push_back(ShapePtr(group));
			group->key = key;
			group->box = box;
		}
		group->items.push_back(record);
	}

	// Called by Update with the lock held and after a check that font_ is not null, since it is
	// dereferenced here. Group texts pass true and their box; loose texts pass false and a
	// rectangle of no size whose corner is their position.
	void DebugDraw::LayOut(TextData& text, const fpRect& rect, bool wrapped)
	{
		if (wrapped)
			FontLayout::LayoutSingleLine(textures_, *font_, text.layout, text.text, rect, GroupTextAlignment,
				GroupTextAlignMode, nullptr, nullptr);
		else
			FontLayout::LayoutUnwrapped(textures_, *font_, text.layout, text.text, rect, GroupTextAlignment);
	}

	void DebugDraw::Update(float dt)
	{
		// Written so that a dt that is no number returns too: it would turn each remaining time
		// into no number, which is never below 0, and the records would not expire.
		if (!(dt > 0.0f))
			return;
		Mutex::ScopedLock lock(lock_);
		for (std::size_t list = 0; list < ListCount; ++list)
		{
			// A group keeps its initial remainingTime of 0, so ageing it here would drop it with
			// all its texts on the second update.
			if (list == GroupList)
				continue;
			for (const ShapePtr& record : lists_[list])
				Age(*record, dt);
		}

		// Loose texts are laid out at their position once they are seen alive.
		if (font_ != nullptr)
		{
			for (const ShapePtr& record : lists_[TextList])
			{
				auto& text = static_cast<TextData&>(*record);
				// A text that has just died is removed at the end of this update, so laying it out
				// would be wasted.
				if (text.alive && !text.layout)
					LayOut(text, fpRect{text.position.x, text.position.y, 0.0f, 0.0f}, false);
			}
		}

		for (const ShapePtr& record : lists_[GroupList])
		{
			auto& group = static_cast<TextGroupData&>(*record);
			bool changed = false;
			for (const TextPtr& text : group.items)
			{
				Age(*text, dt);
				if (!text->alive)
					changed = true;
				else if (!text->layout && font_ != nullptr)
				{
					LayOut(*text, group.box, true);
					changed = true;
				}
			}
			// The dead go before the stacking below, so that they leave no gap in the column.
			RemoveDead(group.items);
			if (!changed)
				continue;
			// A column from the top of the box, one text under the other.
			float pen = group.box.y;
			for (const TextPtr& text : group.items)
			{
				if (!text->layout)
					continue;
				FontLayout& layout = *text->layout;
				// Moves the finished layout without laying the text out again. In a box at y 100,
				// texts 20 and 30 high start at 100 and 120, and the next one at 150.
				FontLayout::Align(layout.alignMode, layout, fpRect{group.box.x, pen, group.box.width, group.box.height},
					layout.alignment);
				pen += layout.bounds.height;
			}
		}

		for (std::vector<ShapePtr>& list : lists_)
			RemoveDead(list);
	}

	void DebugDraw::Clear()
	{
		// Groups go along with their boxes, so the next text for a key makes a new group with the
		// box it brings.
		Mutex::ScopedLock lock(lock_);
		for (std::vector<ShapePtr>& list : lists_)
			list.clear();
	}

	void DebugDraw::SetView(const fpRect& rect)
	{
		Mutex::ScopedLock lock(lock_);
		// Both forms of the view change under one lock. Draw works from viewRect_; the projection
		// is there for GetViewProjection.
		ViewProjection::Orthographic(viewProjection_, rect, fpMatrix4::Identity(), -1024.0f, 1024.0f, true);
		viewRect_ = rect;
	}

	void DebugDraw::ExpireGroup(std::int32_t key)
	{
		Mutex::ScopedLock lock(lock_);
		for (const ShapePtr& record : lists_[GroupList])
		{
			auto& group = static_cast<TextGroupData&>(*record);
			if (group.key != key)
				continue;
			for (const TextPtr& text : group.items)
				text->remainingTime = 0.0f;
		}
	}

	void DebugDraw::RemoveOwner(std::int32_t owner)
	{
		Mutex::ScopedLock lock(lock_);
		for (const ShapePtr& record : lists_[GroupList])
		{
			auto& group = static_cast<TextGroupData&>(*record);
			// The emptied group stays in the list, so later texts for this key still use its old
			// box.
			if (group.key == owner)
				group.items.clear();
		}
	}

	fpMatrix4 DebugDraw::ViewTransform(const fpRect& view, const fpRect& fill)
	{
		fpMatrix4 transform = fpMatrix4::Identity();
		if (!(view.width > 0.0f) || !(view.height > 0.0f))
			return transform;
		const float sx = fill.width / view.width;
		const float sy = fill.height / view.height;
		MatrixTools::At(transform, 0) = sx;
		MatrixTools::At(transform, 5) = sy;
		// Moves the view's corner onto the fill's corner. A view at x 100, 200 wide, on a fill at
		// x 0, 800 wide, has a scale of 4 and an offset of -400, so 100 lands on 0 and 300 on 800.
		MatrixTools::At(transform, 12) = fill.x - view.x * sx;
		MatrixTools::At(transform, 13) = fill.y - view.y * sy;
		return transform;
	}

	void DebugDraw::Draw(DrawContext& context)
	{
		const Viewport viewport = context.GetViewport();
		Mutex::ScopedLock lock(lock_);
		const fpMatrix4 transform = ViewTransform(viewRect_, viewport.fillRect);

		if (CommonPrimitiveBatch* primitives = context.primitiveBatch)
		{
			primitives->Begin(1, transform);
			for (const ShapePtr& record : lists_[FillList])
			{
				const auto& fill = static_cast<const FillData&>(*record);
				primitives->AddRect(fill.rect, fill.colour);
			}
			// Lines follow the fills in the same batch, so that they are not covered by them.
			for (const ShapePtr& record : lists_[LineList])
			{
				const auto& line = static_cast<const LineData&>(*record);
				primitives->AddSegment(line.from.x, line.from.y, line.to.x, line.to.y, line.colour);
			}
			primitives->End();
		}

		if (GenericBatch* quads = context.quadBatch)
		{
			quads->Begin(transform);
			for (const ShapePtr& record : lists_[TextList])
			{
				const auto& text = static_cast<const TextData&>(*record);
				if (text.layout)
					FontLayout::Draw(*text.layout, *quads, text.colour, fpMatrix4::Identity());
			}
			for (const ShapePtr& record : lists_[GroupList])
			{
				for (const TextPtr& text : static_cast<const TextGroupData&>(*record).items)
				{
					if (text->layout)
						FontLayout::Draw(*text->layout, *quads, text->colour, fpMatrix4::Identity());
				}
			}
			quads->End();
		}
	}

	std::vector<DebugDraw::ShapePtr> DebugDraw::GetRecords(std::size_t list) const
	{
		Mutex::ScopedLock lock(lock_);
		return list < ListCount ? lists_[list] : std::vector<ShapePtr>();
	}

	ViewProjection DebugDraw::GetViewProjection() const
	{
		Mutex::ScopedLock lock(lock_);
		return viewProjection_;
	}

	fpRect DebugDraw::GetViewRect() const
	{
		Mutex::ScopedLock lock(lock_);
		return viewRect_;
	}

	void CreateDebugDraw(TextureHandler* textures, const Font* font)
	{
		// The new instance is built before the old one is destroyed, and references to the old one
		// end here.
		GameDebugDraw() = std::make_unique<DebugDraw>(textures, font);
	}

	void DestroyDebugDraw()
	{
		GameDebugDraw().reset();
	}

	bool HasDebugDraw()
	{
		return GameDebugDraw() != nullptr;
	}

	DebugDraw& GetDebugDraw()
	{
		if (!GameDebugDraw())
			VEK_LOG_FATAL("The game's debug draw was asked for while no game runs");
		return *GameDebugDraw();
	}

	std::int32_t CreateViewDebugDraws(TextureHandler* textures, const Font* font)
	{
		const std::vector<Viewport>& viewports = GetViewports();
		for (std::size_t i = 0; i < viewports.size(); ++i)
			ViewDebugDraws().push_back(std::make_shared<DebugDraw>(textures, font));
		// Counts this call's additions, not the list: a second call with two viewports returns 2
		// while the list holds 4.
		return static_cast<std::int32_t>(viewports.size());
	}

	DebugDraw& GetViewDebugDraw()
	{
		if (ViewDebugDraws().empty())
			VEK_LOG_FATAL("The view debug draws were asked for before they were made");
		return *ViewDebugDraws().back();
	}

	void DestroyViewDebugDraws()
	{
		ViewDebugDraws().clear();
	}

	std::size_t CountViewDebugDraws()
	{
		return ViewDebugDraws().size();
	}
}
