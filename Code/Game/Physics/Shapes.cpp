/*
 * Gives tile maps their world rectangle and turns polygons into triangle corners with bounds.
 */
#include "Game/Physics/Shapes.h"

#include "Common/Shared/Polygon.h"
#include "Common/Shared/PolygonTools.h"
#include "Game/World/Grid/ByteGrid.h"

namespace vek
{
	namespace
	{
		constexpr float TileSize = 120.0f;
	}

	fpRect TilemapShape::GetBounds() const
	{
		// No grid gives an empty rectangle; a 10 x 5 grid gives 1200 x 600 from the origin.
		if (tiles == nullptr)
			return {};
		return {0.0f, 0.0f, float(tiles->GetWidth()) * TileSize, float(tiles->GetHeight()) * TileSize};
	}

	PolyShape::PolyShape(const Polygon& polygon) : AbstractShape(TypePoly)
	{
		std::vector<PolygonTriangle> found;
		TriangulatePolygon(polygon.points, found);
		triangles.reserve(found.size() * 3);
		for (const PolygonTriangle& triangle : found)
			triangles.insert(triangles.end(), std::begin(triangle.corners), std::end(triangle.corners));

		if (polygon.rotation != 0.0f)
			localBounds = PolygonBounds(polygon.points, polygon.rotation, polygon.rotation);
		else
		{
			// Stored bounds scale before the position is added: position 100, b.x -10 and scale 2
			// give x 80.
			const fpRect& b = polygon.bounds;
			localBounds = {polygon.position.x + b.x * polygon.scale.x, polygon.position.y + b.y * polygon.scale.y,
				b.width * polygon.scale.x, b.height * polygon.scale.y};
		}
	}
}
