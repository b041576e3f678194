#pragma once

#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"

#include <span>
#include <vector>

namespace vek
{
	// One triangle of a polygon's triangulation. The corners are polygon
	// points, counter-clockwise with y pointing up (so clockwise on a screen
	// whose y grows downwards).
	struct PolygonTriangle
	{
		fpVector2 corners[3];
	};

	// The operations below read of a polygon only its rotation and its points,
	// stored closed: the last point repeats the first. The polygon record calls
	// them with its own fields.

	// The axis-aligned bounds of the points. When the polygon is rotated
	// (rotation not 0) the points are first turned by `angle` about the origin;
	// an unrotated polygon gives the bounds of its points as they are, whatever
	// the angle. No points give the zero rectangle, one point a rectangle of
	// size 0 at it.
	fpRect PolygonBounds(std::span<const fpVector2> points, float rotation, float angle);

	// Appends the constrained Delaunay triangulation of the simple polygon to
	// `triangles` (which is not cleared): n − 2 triangles over the polygon's n
	// corners whose edges include every polygon edge and which, among such
	// triangulations, keep other corners out of each triangle's circumcircle as
	// far as the polygon's edges allow.
	//
	// The closing point is dropped when it repeats the first; a list that does
	// not end where it starts is taken as closed, all points used. A polygon that
	// cannot be triangulated (fewer than three points, a point given twice, all
	// points on one line, crossing or touching edges) logs a WARNING and adds
	// nothing. Infinite or NaN coordinates are refused the same way.
	void TriangulatePolygon(std::span<const fpVector2> points, std::vector<PolygonTriangle>& triangles);
}
