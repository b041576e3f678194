#pragma once

#include "Common/EntitySystem/Entity.h"
#include "Common/Shared/Rect.h"

namespace vek::Hud
{
	// The four strict inequalities: rectangles that only touch do not overlap.
	inline bool Overlaps(const fpRect& a, const fpRect& b)
	{
		return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
	}

	// An entity's body box in the world: its position plus its bounds.
	inline fpRect EntityBox(const Entity& entity)
	{
		return {entity.position.x + entity.bounds.x, entity.position.y + entity.bounds.y, entity.bounds.width,
			entity.bounds.height};
	}
}
