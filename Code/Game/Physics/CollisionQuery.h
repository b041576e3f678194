#pragma once

#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"
#include "Game/Physics/Shapes.h"

#include <cstdint>
#include <limits>

namespace vek
{
	// One shape-pair test: the caller sets the displacement and the swept
	// rectangle, the test fills in the rest. A fresh query is all zero but
	// the cell fields, which only a tile-map hit sets.
	struct CollisionQuery
	{
		static constexpr int32_t NoCell = std::numeric_limits<int32_t>::max();

		fpVector2 displacement;
		// The region the probe covers during the move.
		fpRect sweptRect;
		bool hit = false;
		// Along the displacement before the contact; 0 for overlaps.
		float distance = 0.0f;
		// The smallest overlap at the end of the move, where computed.
		float penetration = 0.0f;
		// Unit length, or (0, 0) for an overlap without a direction.
		fpVector2 normal;
		// PhysicalObject::BarrierKind, in terms of the probe's position.
		int32_t barrierKind = 0;
		float barrierValue = 0.0f;
		int32_t cellX = NoCell;
		int32_t cellY = NoCell;
	};

	// One shape-pair test of the table: the probing (moving) shape, the other
	// shape and the query to complete.
	using CollisionTest = bool (*)(const AbstractShape& probe, const AbstractShape& other, CollisionQuery& query);

	// The tests of a rectangle probe against each type of other shape.
	bool CollideRectRect(const RectShape& probe, const AbstractShape& other, CollisionQuery& query);
	bool CollideRectTilemap(const RectShape& probe, const AbstractShape& other, CollisionQuery& query);
	bool CollideRectBounds(const RectShape& probe, const AbstractShape& other, CollisionQuery& query);
	bool CollideRectPoly(const RectShape& probe, const AbstractShape& other, CollisionQuery& query);

	namespace CollisionTableEntries
	{
		// A rectangle test as a table entry. It stands only in the rectangle
		// row, which is chosen by the probe's own type, so the probe is one.
		template<bool (*Test)(const RectShape&, const AbstractShape&, CollisionQuery&)>
		bool RectProbe(const AbstractShape& probe, const AbstractShape& other, CollisionQuery& query)
		{
			return Test(static_cast<const RectShape&>(probe), other, query);
		}
	}

	// Indexed by (probe type, other type). Only rectangles have tests of
	// their own, so rows 1 to 3 are empty: a tile map, bounds or polygon that
	// moves collides with nothing. Constant, so nothing has to fill it at
	// start-up.
	inline constexpr CollisionTest CollisionTable[AbstractShape::TypeCount][AbstractShape::TypeCount] = {
		{CollisionTableEntries::RectProbe<CollideRectRect>, CollisionTableEntries::RectProbe<CollideRectTilemap>,
			CollisionTableEntries::RectProbe<CollideRectBounds>, CollisionTableEntries::RectProbe<CollideRectPoly>},
		{},
		{},
		{},
	};

	// The table's test for the pair, chosen by both shapes' own types; null
	// where the table has none, and then the pair does not collide.
	inline CollisionTest FindCollisionTest(const AbstractShape& probe, const AbstractShape& other)
	{
		const int32_t a = probe.GetType();
		const int32_t b = other.GetType();
		if (a < 0 || a >= AbstractShape::TypeCount || b < 0 || b >= AbstractShape::TypeCount)
			return nullptr;
		return CollisionTable[a][b];
	}
}
