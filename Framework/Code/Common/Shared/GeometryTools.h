#pragma once

#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <string_view>

namespace vek
{
	// The half and the full turn as the float values every angle helper wraps
	// by, so that results agree bit for bit wherever they are computed.
	inline constexpr float Pi = 3.1415927f;
	inline constexpr float TwoPi = 6.2831855f;

	// --- Angles (radians) ---------------------------------------------------

	// The direction of v in [0, 2π): atan2(y, x), plus 2π when negative. A tiny
	// negative angle whose sum would round up to 2π gives 0 instead, so the
	// result never reaches 2π (callers turn it into sector indices).
	float GetAngle(const fpVector2& v);

	// The signed shortest turn from one angle to another, in [−π, π]. Both are
	// first wrapped into [0, 2π); exactly half a turn apart gives to − from.
	float AngleDifference(float from, float to);

	// Interpolates from a to b by t along the shorter way round. Both are
	// wrapped into [0, 2π) first; the result is not wrapped again, so it may lie
	// below 0 when the short way crosses 0.
	float LerpAngle(float a, float b, float t);

	// Keeps angle within halfWidth of centre: unchanged when it already is (or
	// the range is a full turn), else the nearer end of the range; a tie gives
	// centre + halfWidth. The result is not wrapped.
	float ClampAngle(float angle, float centre, float halfWidth);

	// --- Alignment of a box in a rectangle (y grows downwards) ---------------

	// The nine positions, with the names data files give them.
	enum AlignmentEnum : int32_t
	{
		AlignCentre = 0,     // any other name
		AlignTop = 1,        // "n"
		AlignTopRight = 2,   // "ne"
		AlignRight = 3,      // "e"
		AlignBottomRight = 4, // "se"
		AlignBottom = 5,     // "s"
		AlignBottomLeft = 6, // "sw"
		AlignLeft = 7,       // "w"
		AlignTopLeft = 8,    // "nw"
	};

	// The alignment whose name matches exactly (case matters), else centre.
	// Unknown names are not an error: data uses them to mean centre.
	int32_t ParseAlignment(std::string_view text);

	// The top-left position of a box of the given size aligned inside rect;
	// a value outside 0 to 8 gives (0, 0).
	fpVector2 ApplyAlignment(const fpRect& rect, const fpVector2& size, int32_t alignment);

	// The compass alignment a direction points to: a side when one component is
	// more than twice the other, else a corner; the zero vector gives centre.
	int32_t AlignmentFromDirection(const fpVector2& v);

	// --- Intersections --------------------------------------------------------

	// Whether the segments p0-p1 and q0-q1 cross (both parameters in [0, 1]);
	// writes the crossing point only then. Parallel segments, collinear ones
	// included, never cross.
	bool IntersectSegments(
		const fpVector2& p0, const fpVector2& p1, const fpVector2& q0, const fpVector2& q1, fpVector2& point);

	// Whether the segment a-b crosses an edge of rect. A segment wholly inside
	// the rectangle crosses none and gives false.
	bool SegmentIntersectsRect(const fpVector2& a, const fpVector2& b, const fpRect& rect);

	// The same test, writing the crossing on the first edge found in the order
	// top, left, bottom, right; that need not be the crossing nearest to a.
	bool IntersectSegmentRect(const fpVector2& a, const fpVector2& b, fpVector2& point, const fpRect& rect);

	// --- Directed segments that keep things on one side ----------------------
	//
	// The front of a segment a→b is the side of its left normal (−dy, dx); a
	// point is behind it when it lies on the other side within the segment's
	// span (its projection parameter on a→b in [0, 1]). A segment of length 0
	// has no sides: nothing is behind it.

	// How far the point lies behind the segment, measured at right angles; 0
	// in front, on the line or outside the span.
	float SegmentPenetrationDepth(const fpVector2& a, const fpVector2& b, const fpVector2& point);

	// The move along the segment's unit left normal that brings the deepest of
	// the rectangle's four corners back onto the line; (0, 0) when no corner
	// is behind.
	fpVector2 SegmentPushOut(const fpRect& rect, const fpVector2& a, const fpVector2& b);

	// How much of the edge e0-e1 the segment's span covers: 1 when both ends
	// project within it, else 1 minus the overhang beyond either end (in world
	// length) over the edge's length, clamped to [0, 1]. An edge of length 0
	// gives 1 inside the span and 0 outside; a segment of length 0 gives 0.
	float SegmentEdgeCoverage(const fpVector2& a, const fpVector2& b, const fpVector2& e0, const fpVector2& e1);

	// The smallest SegmentEdgeCoverage of the rectangle's four edges.
	float RectSegmentCoverage(const fpRect& rect, const fpVector2& a, const fpVector2& b);

	// --- Swept boxes ----------------------------------------------------------

	// One axis of a swept box test; axis is (1, 0) or (0, 1). Positive: the
	// projections overlap already, by that length. In (−1, 0]: minus the
	// fraction of the move from moving's position to target at which the
	// boxes meet on this axis. −1: they do not meet on this axis.
	float SweepRectAxis(const fpRect& moving, const fpRect& fixed, const fpVector2& target, const fpVector2& axis);

	// Moves the box `moving` from its position towards `position` (the target
	// on entry) against `fixed`.
	// - Overlapping already: false, position and normal untouched.
	// - No contact on the way: true, position stays the target.
	// - Contact: false, position is where the boxes meet and normal is the
	//   unit normal of the face hit, against the motion (the diagonal at an
	//   exact corner).
	bool SweepRect(const fpRect& moving, const fpRect& fixed, fpVector2& position, fpVector2& normal);
}
