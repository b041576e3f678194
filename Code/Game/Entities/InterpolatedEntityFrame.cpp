/*
 * Blends two frames by moving the position linearly and rotating the first direction by a share of
 * the signed angle to the second.
 */
#include "Game/Entities/InterpolatedEntityFrame.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	InterpolatedEntityFrame Blend(const InterpolatedEntityFrame& from, const InterpolatedEntityFrame& to,
		float fraction)
	{
		InterpolatedEntityFrame result = from;
		result.position.x = from.position.x + (to.position.x - from.position.x) * fraction;
		result.position.y = from.position.y + (to.position.y - from.position.y) * fraction;
		// Equal directions need no turn, and result already holds from's direction exactly.
		if (from.direction.x == to.direction.x && from.direction.y == to.direction.y)
			return result;

		const fpVector2& a = from.direction;
		const fpVector2& b = to.direction;
		// Rounding can push the dot product of two unit vectors just past 1,
		// where the arccosine has no value.
		const float cosine = std::clamp(a.x * b.x + a.y * b.y, -1.0f, 1.0f);
		// The arccosine gives only 0 to π, so the cross product's sign picks the side. From (1, 0)
		// to (0, -1) the angle is -π/2; at fraction 0.5 the direction is about (0.71, -0.71).
		const float cross = a.x * b.y - a.y * b.x;
		const float angle = std::acos(cosine) * (cross < 0.0f ? -1.0f : 1.0f) * fraction;
		const float c = std::cos(angle);
		const float s = std::sin(angle);
		result.direction = fpVector2{a.x * c - a.y * s, a.x * s + a.y * c};
		return result;
	}
}
