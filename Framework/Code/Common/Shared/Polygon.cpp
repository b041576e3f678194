/*
 * Derives a polygon's normals and length in one walk over its segments, then its bounds in a
 * second over its points.
 */
#include "Common/Shared/Polygon.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	void Polygon::Refresh()
	{
		normals.clear();
		length = 0.0f;
		for (std::size_t i = 1; i < points.size(); ++i)
		{
			const float dx = points[i].x - points[i - 1].x;
			const float dy = points[i].y - points[i - 1].y;
			const float segment = std::sqrt(dx * dx + dy * dy);
			length += segment;
			// A segment of (3, 4) gives (-0.8, 0.6); a zero-length one still adds an entry,
			// keeping normals[i - 1] matched to points[i - 1].
			normals.push_back(segment > 0.0f ? fpVector2{-dy / segment, dx / segment} : fpVector2{});
		}

		// front() below needs at least one point.
		if (points.empty())
		{
			bounds = fpRect{};
			return;
		}
		float minX = points.front().x;
		float minY = points.front().y;
		float maxX = minX;
		float maxY = minY;
		for (const fpVector2& point : points)
		{
			minX = std::min(minX, point.x);
			minY = std::min(minY, point.y);
			maxX = std::max(maxX, point.x);
			maxY = std::max(maxY, point.y);
		}
		bounds = fpRect{minX, minY, maxX - minX, maxY - minY};
	}
}
