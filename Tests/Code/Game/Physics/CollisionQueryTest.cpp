/*
 * Runs the rectangle collision functions against tilemaps, world bounds and polygons directly,
 * then tries rectangle and ray queries through a whole physics system. In the direct cases a probe
 * and a displacement go into a query, and the collide function writes its answer back into that
 * same query, so each call gets a fresh one. The tilemap cases count on tiles 120 units wide: tile
 * (1, 1) spans 120 to 240 on both axes.
 */
#include "Game/Physics/CollisionQuery.h"

#include "Code/Game/Physics/PhysicsFixture.h"
#include "Common/Shared/Polygon.h"
#include "Game/World/Grid/ByteGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vek
{
	namespace
	{
		struct Tiles
		{
			ByteGrid grid;
			// The shape points at the grid, so the grid is declared first: it is built before the
			// shape and destroyed after it.
			TilemapShape shape{&grid};
			explicit Tiles(std::initializer_list<iVector2> solid)
			{
				grid.Resize({10, 10});
				// Cells lie row by row, so (1, 1) is index 11; the factor 10 must match the width
				// given to Resize.
				for (iVector2 c : solid)
					grid.GetCells()[c.x + c.y * 10] = 0x01;
			}
		};

		CollisionQuery Query(const RectShape& probe, const fpVector2& d)
		{
			CollisionQuery q;
			q.displacement = d;
			const fpRect a = probe.GetBounds();
			// Covers start, end and the way between for either sign: y 10, height 20 and d.y -20
			// give y -10 and height 40.
			q.sweptRect = {std::min(a.x, a.x + d.x), std::min(a.y, a.y + d.y), a.width + std::fabs(d.x),
				a.height + std::fabs(d.y)};
			return q;
		}
	}

	TEST(CollisionQueryTest, TileRangeStopsAtAFarEdgeOnATileEdge)
	{
		Tiles tiles({{2, 0}});
		struct Case
		{
			float right;
			bool hit;
		};
		// Tile 2 begins at x 240, so a right edge at 240 only touches it, while 240.5 overlaps by
		// half a unit.
		for (const Case c : {Case{240.0f, false}, Case{240.5f, true}})
		{
			RectShape probe({0, 0, c.right, 10}, false);
			CollisionQuery q = Query(probe, {});
			EXPECT_EQ(CollideRectTilemap(probe, tiles.shape, q), c.hit) << c.right;
			EXPECT_EQ(q.cellX, c.hit ? 2 : CollisionQuery::NoCell);
		}
	}

	TEST(CollisionQueryTest, OverlapWithATileGivesTheCellAndPushButNoBarrier)
	{
		Tiles tiles({{1, 1}});
		RectShape probe({100, 100, 30, 30}, false);
		CollisionQuery q = Query(probe, {0, 10});
		ASSERT_TRUE(CollideRectTilemap(probe, tiles.shape, q));
		EXPECT_EQ(q.distance, 0.0f);
		EXPECT_EQ(q.cellX, 1);
		EXPECT_EQ(q.cellY, 1);
		EXPECT_EQ(q.normal, (fpVector2{-1, 0}));
		EXPECT_FLOAT_EQ(q.penetration, 10.0f);
		EXPECT_EQ(q.barrierKind, 0);
	}

	TEST(CollisionQueryTest, FallOntoATileCornerLandsOnItsTopFace)
	{
		// Tile (1, 1) solid, (1, 0) above it empty; the probe falls onto its
		// top-left corner exactly.
		Tiles tiles({{1, 1}});
		RectShape probe({90, 60, 30, 30}, true);
		// The right edge starts level with the tile's left side, and the bottom reaches y 120
		// after half the displacement. The vertical contact comes last and decides the normal.
		CollisionQuery q = Query(probe, {60, 60});
		ASSERT_TRUE(CollideRectTilemap(probe, tiles.shape, q));
		EXPECT_EQ(q.normal, (fpVector2{0, -1}));
		EXPECT_EQ(q.barrierKind, 4);
		EXPECT_FLOAT_EQ(q.barrierValue, 120.0f - (60.0f + 30.0f)) << "the tile top less the local bottom";
	}

	TEST(CollisionQueryTest, SweepOverlappingATileAtTheStartIsADistanceZeroContact)
	{
		Tiles tiles({{0, 0}});
		RectShape probe({100, 100, 30, 30}, true);
		CollisionQuery q = Query(probe, {50, 50});
		ASSERT_TRUE(CollideRectTilemap(probe, tiles.shape, q));
		EXPECT_EQ(q.distance, 0.0f);
		EXPECT_EQ(q.normal, (fpVector2{}));
	}

	TEST(CollisionQueryTest, BoundsStopObjectsAtTheirEdge)
	{
		BoundsShape bounds({0, 0, 1000, 1000});
		struct Case
		{
			fpRect start;
			fpVector2 d;
			bool hit;
			float distance;
			fpVector2 normal;
		};
		const Case cases[] = {
			{{-5, 10, 20, 20}, {0, 0}, true, 0, {}},
			{{970, 10, 20, 20}, {10, 0}, false, 0, {}},
			{{970, 10, 20, 20}, {20, 0}, true, 10, {-1, 0}},
			{{10, 10, 20, 20}, {0, -20}, true, 10, {0, 1}},
		};
		for (const Case& c : cases)
		{
			RectShape probe(c.start, true);
			CollisionQuery q = Query(probe, c.d);
			EXPECT_EQ(CollideRectBounds(probe, bounds, q), c.hit) << c.start.x << "," << c.d.x;
			// The distance is in units along the displacement, not a fraction. A miss leaves 0 as
			// well, so the return value must be read first.
			EXPECT_FLOAT_EQ(q.distance, c.distance);
			EXPECT_EQ(q.normal, c.normal);
		}
	}

	TEST(CollisionQueryTest, PolygonsHitOnlyOnOverlapAndWithoutNormal)
	{
		Polygon polygon;
		polygon.points = {{0, 0}, {100, 0}, {0, 100}, {0, 0}};
		polygon.Refresh();
		PolyShape poly(polygon);
		RectShape near({-20, 10, 10, 10}, true);
		// The displacement would end at x 30 to 40, well inside the triangle, yet only an overlap
		// at the start counts.
		CollisionQuery q = Query(near, {50, 0});
		EXPECT_FALSE(CollideRectPoly(near, poly, q)) << "approaching is not enough";
		RectShape inside({10, 10, 10, 10}, true);
		q = Query(inside, {});
		EXPECT_TRUE(CollideRectPoly(inside, poly, q));
		EXPECT_EQ(q.normal, (fpVector2{}));
	}

	TEST(CollisionQueryTest, RectanglesAndRaysThroughTheSystem)
	{
		test::PhysicsWorld world;
		EXPECT_EQ(world.physics.TestRect({0, 0, 10, 10}, 0x1), false);
		float distance = 0.0f;
		EXPECT_FALSE(world.physics.RayCast({0, 0}, {1, 0}, 100, 0x1, nullptr, distance));
		EXPECT_EQ(distance, 100.0f);

		world.Box({41, -5}, {0, 0, 20, 20}, 0x1, 0);
		EXPECT_TRUE(world.physics.RayCast({0, 0}, {1, 0}, 100, 0x1, nullptr, distance));
		// The ray behaves as a 1 x 1 square with its corner at the start: 41 - 1 = 40.
		EXPECT_FLOAT_EQ(distance, 40.0f);
		EXPECT_FALSE(world.physics.TestRect({21, -5, 20, 20}, 0x1)) << "touching along an edge";
		EXPECT_TRUE(world.physics.TestRect({22, -5, 20, 20}, 0x1));
		std::vector<PhysicalObject*> found;
		EXPECT_TRUE(world.physics.QueryRect({50, 0, 5, 5}, 0x1, found));
		EXPECT_EQ(found.size(), 1u);
	}
}
