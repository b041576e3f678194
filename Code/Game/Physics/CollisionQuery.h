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

	// The probe is always a rectangle; the other shape any type.
	using CollisionTest = bool (*)(const RectShape& probe, const AbstractShape& other, CollisionQuery& query);

	bool CollideRectRect(const RectShape& probe, const AbstractShape& other, CollisionQuery& query);
	bool CollideRectTilemap(const RectShape& probe, const AbstractShape& other, CollisionQuery& query);
	bool CollideRectBounds(const RectShape& probe, const AbstractShape& other, CollisionQuery& query);
	bool CollideRectPoly(const RectShape& probe, const AbstractShape& other, CollisionQuery& query);

	// Indexed by (probe type, other type); only rectangles probe, so rows 1
	// to 3 are empty. Constant, so nothing has to fill it at start-up.
	inline constexpr CollisionTest CollisionTable[AbstractShape::TypeCount][AbstractShape::TypeCount] = {
		{CollideRectRect, CollideRectTilemap, CollideRectBounds, CollideRectPoly},
		{},
		{},
		{},
	};
}
