#pragma once

#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"

#include <vector>

namespace vek
{
	// An outline with a placement: the bounds shapes of widgets, and the
	// shapes of the physics and the paths. The derived fields (normals,
	// length, bounds) follow the points only through Refresh, which whoever
	// changes the points calls.
	struct Polygon
	{
		fpVector2 position;
		fpVector2 scale{1.0f, 1.0f};
		float rotation = 0.0f;  // radians
		std::vector<fpVector2> points;
		// One per segment between consecutive points: (−dy, dx) over the
		// segment's length, (0, 0) for a segment of length 0.
		std::vector<fpVector2> normals;
		// The segments' total length; no segment joins the last point back to
		// the first.
		float length = 0.0f;
		// The box of the points as they are (no placement applied).
		fpRect bounds;

		// Recomputes normals, length and bounds from the points; fewer than two
		// points give no normals and length 0.
		void Refresh();
	};
}
