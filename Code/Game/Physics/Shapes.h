#pragma once

#include "Common/Shared/PooledObject.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <vector>

namespace vek
{
	class ByteGrid;
	struct Polygon;

	// The collision geometry of a body. Shapes are small, pooled and shared by
	// an intrusive count: a body that takes a shape raises the count, and the
	// shape returns to its pool when the last body lets it go. The type number
	// indexes the collision table.
	class AbstractShape : public PooledObjectThreadSafe
	{
	public:
		enum Type : int32_t
		{
			TypeRect = 0,
			TypeTilemap = 1,
			TypeBounds = 2,
			TypePoly = 3,
			TypeCount = 4
		};

		virtual ~AbstractShape() = default;
		AbstractShape(const AbstractShape&) = delete;
		AbstractShape& operator=(const AbstractShape&) = delete;

		// The world rectangle: x, y, width, height.
		virtual fpRect GetBounds() const = 0;
		// Follows the owning object's position; world-fixed shapes ignore it.
		virtual void SetPosition(const fpVector2& position) = 0;

		int32_t GetType() const { return type_; }
		int32_t GetReferenceCount() const { return referenceCount_; }

		friend void intrusive_ptr_add_ref(AbstractShape* shape) { ++shape->referenceCount_; }
		friend void intrusive_ptr_release(AbstractShape* shape)
		{
			if (--shape->referenceCount_ == 0)
				delete shape;
		}

	protected:
		explicit AbstractShape(int32_t type) : type_(type) {}

	private:
		int32_t type_;
		int32_t referenceCount_ = 0;
	};

	using ShapeRef = boost::intrusive_ptr<AbstractShape>;

	// An axis-aligned rectangle relative to its position: the shape of moving
	// bodies and of area tests, and the only shape with collision tests of
	// its own.
	class RectShape : public AbstractShape
	{
	public:
		RectShape(const fpRect& local, bool sweepTest) : AbstractShape(TypeRect), sweepTest(sweepTest), local(local) {}

		fpRect GetBounds() const override
		{
			return {position.x + local.x, position.y + local.y, local.width, local.height};
		}
		void SetPosition(const fpVector2& newPosition) override { position = newPosition; }

		// On: moves are swept against other shapes, so fast bodies do not pass
		// through thin ones; off: only the end of a move is tested for overlap.
		bool sweepTest;
		fpRect local;
		fpVector2 position;
	};

	// The level's solid tiles (flag bit 0x01), one 120-unit square each.
	class TilemapShape : public AbstractShape
	{
	public:
		explicit TilemapShape(const ByteGrid* tiles) : AbstractShape(TypeTilemap), tiles(tiles) {}

		// Follows the grid's current size.
		fpRect GetBounds() const override;
		void SetPosition(const fpVector2&) override {}

		const ByteGrid* tiles;
	};

	// The world bounds, which keep bodies inside rather than out.
	class BoundsShape : public AbstractShape
	{
	public:
		explicit BoundsShape(const fpRect& rect) : AbstractShape(TypeBounds), rect(rect) {}

		fpRect GetBounds() const override { return rect; }
		void SetPosition(const fpVector2&) override {}

		fpRect rect;
	};

	// A polygon kept as triangles relative to its position.
	class PolyShape : public AbstractShape
	{
	public:
		explicit PolyShape(const Polygon& polygon);

		fpRect GetBounds() const override
		{
			return {position.x + localBounds.x, position.y + localBounds.y, localBounds.width, localBounds.height};
		}
		void SetPosition(const fpVector2& newPosition) override { position = newPosition; }

		fpVector2 position;
		fpRect localBounds;
		// Three corners per triangle.
		std::vector<fpVector2> triangles;
	};
}
