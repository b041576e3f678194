/*
 * Checks how a set of tiles is turned into outlines, covering rectangles, holes and rings of
 * boundary tiles, and how it survives a write and a read. Region and Block build the set together
 * with its min and max corners, which the tracing relies on. Outlines list grid corners relative
 * to min, with y pointing down, and repeat their first point at the end. TraceBoundaryTiles
 * consumes such an outline, so TraceOutline or FindHoles has to run first.
 */
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/World/Grid/TileRegion.h"
#include "Support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace vek
{
	namespace
	{
		TileRegion Region(std::initializer_list<iVector2> tiles)
		{
			TileRegion region;
			bool first = true;
			for (const iVector2& tile : tiles)
			{
				region.tiles.Insert(tile);
				// The first tile sets both corners outright. Starting from a default corner
				// instead would stretch the bounds of a lone tile at (5, 3) towards that corner.
				region.min = first ? tile : iVector2{std::min(region.min.x, tile.x), std::min(region.min.y, tile.y)};
				region.max = first ? tile : iVector2{std::max(region.max.x, tile.x), std::max(region.max.y, tile.y)};
				first = false;
			}
			return region;
		}

		TileRegion Block(int32_t x0, int32_t y0, int32_t w, int32_t h)
		{
			TileRegion region;
			for (int32_t y = y0; y < y0 + h; ++y)
				for (int32_t x = x0; x < x0 + w; ++x)
					region.tiles.Insert(iVector2{x, y});
			region.min = {x0, y0};
			// max is the last tile inside the block, not one past it: x0 = 4 and w = 3 give 6.
			region.max = {x0 + w - 1, y0 + h - 1};
			return region;
		}

		std::vector<fpRect> Rects(const TileRegion& region, int32_t kind)
		{
			std::vector<fpRect> rects;
			TileRegion::BuildRects(region, rects, kind);
			return rects;
		}

		TEST(TileRegionTest, ABlockIsOutlinedClockwiseAndCoveredByOneRectangle)
		{
			TileRegion block = Block(4, 7, 3, 2);
			std::vector<fpVector2> world;
			TileRegion::GetWorldOutline(block, world);
			EXPECT_EQ(block.outline, (std::vector<iVector2>{{0, 0}, {3, 0}, {3, 2}, {0, 2}, {0, 0}}));
			// One tile is 120 world units wide, so 3 x 2 tiles span 360 x 240. The block's
			// position at (4, 7) does not appear, because the points are relative to min.
			EXPECT_EQ(world, (std::vector<fpVector2>{{0, 0}, {360, 0}, {360, 240}, {0, 240}, {0, 0}}));
			EXPECT_EQ(Rects(block, 0), (std::vector<fpRect>{fpRect{0, 0, 360, 240}}));
			// For this block, kind 2 gives only the lower of the two tile rows, and kind 1 below
			// takes half a tile, 60 units, off each side.
			EXPECT_EQ(Rects(block, 2), (std::vector<fpRect>{fpRect{0, 120, 360, 120}}));
			EXPECT_EQ(Rects(Block(0, 0, 2, 2), 1), (std::vector<fpRect>{fpRect{60, 60, 120, 120}}));
		}

		TEST(TileRegionTest, AnLShapeTurnsInwardAtItsInnerCorner)
		{
			// X.
			// XX
			TileRegion shape = Region({{0, 0}, {0, 1}, {1, 1}});
			// max comes before min here. Both have the same type, so swapping them would still
			// compile.
			TileRegion::TraceOutline(shape.max, shape.min, shape.tiles, shape.outline);
			EXPECT_EQ(shape.outline, (std::vector<iVector2>{{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {0, 2}, {0, 0}}));
			// The two rows differ in width, so each gets its own rectangle instead of being
			// merged.
			EXPECT_EQ(Rects(shape, 0), (std::vector<fpRect>{fpRect{0, 0, 120, 120}, fpRect{0, 120, 240, 120}}));
		}

		TEST(TileRegionTest, ARingHasOneCounterClockwiseHole)
		{
			TileRegion ring = Block(0, 0, 3, 3);
			// Taking out the middle tile leaves min and max valid, since the corner tiles remain.
			ring.tiles.erase(iVector2{1, 1});
			const std::vector<std::vector<iVector2>>& holes = TileRegion::FindHoles(ring);
			ASSERT_EQ(holes.size(), 1u);
			EXPECT_EQ(holes[0], (std::vector<iVector2>{{1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}}));
			TileRegion solid = Block(0, 0, 2, 2);
			EXPECT_TRUE(TileRegion::FindHoles(solid).empty());
		}

		std::vector<iVector2> Boundary(TileRegion& region)
		{
			TileRegion::TraceOutline(region.max, region.min, region.tiles, region.outline);
			std::vector<iVector2> tiles;
			TileRegion::TraceBoundaryTiles(region.outline, tiles);
			return tiles;
		}

		TEST(TileRegionTest, BoundaryTilesRingTheRegionOutsideClockwiseFromAConvexDiagonal)
		{
			TileRegion single = Region({{5, 3}});
			// The eight neighbours of the tile plus the repeated start make nine entries. They too
			// are relative to min, so the tile itself counts as (0, 0).
			EXPECT_EQ(Boundary(single), (std::vector<iVector2>{{1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0},
											{-1, -1}, {0, -1}, {1, -1}}));
			// X.
			// XX   The inner corner's empty tile (1, 0) comes once; the outer
			//      corners add their diagonals.
			TileRegion shape = Region({{0, 0}, {0, 1}, {1, 1}});
			EXPECT_EQ(Boundary(shape), (std::vector<iVector2>{{1, -1}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2},
										   {-1, 2}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}));
		}

		TEST(TileRegionTest, AHolesBoundaryTilesAreItsEmptyTilesCounterClockwise)
		{
			TileRegion ring = Block(0, 0, 4, 4);
			for (const iVector2& tile : {iVector2{1, 1}, iVector2{2, 1}, iVector2{1, 2}, iVector2{2, 2}})
				ring.tiles.erase(tile);
			const std::vector<std::vector<iVector2>>& holes = TileRegion::FindHoles(ring);
			ASSERT_EQ(holes.size(), 1u);
			std::vector<iVector2> tiles;
			TileRegion::TraceBoundaryTiles(holes[0], tiles);
			// The ring is taken on the outer side of the outline's direction. A hole runs
			// counter-clockwise, so that side is the hole itself, and its four empty tiles come
			// out.
			EXPECT_EQ(tiles, (std::vector<iVector2>{{1, 1}, {1, 2}, {2, 2}, {2, 1}, {1, 1}}));
			// An L-shaped hole turns away from its empty side at its inner
			// corner; the ring stays on the hole's own tiles and closes.
			TileRegion notch = Block(0, 0, 4, 4);
			// The corner tiles stay, so min is still (0, 0) and the relative ring tiles can be
			// passed to Contains unchanged.
			for (const iVector2& tile : {iVector2{1, 1}, iVector2{1, 2}, iVector2{2, 2}})
				notch.tiles.erase(tile);
			const std::vector<std::vector<iVector2>>& notchHoles = TileRegion::FindHoles(notch);
			ASSERT_EQ(notchHoles.size(), 1u);
			TileRegion::TraceBoundaryTiles(notchHoles[0], tiles);
			ASSERT_GE(tiles.size(), 4u);
			EXPECT_EQ(tiles.front(), tiles.back());
			for (const iVector2& tile : tiles)
				EXPECT_FALSE(notch.Contains(tile)) << tile.x << "," << tile.y;
		}

		TEST(TileRegionTest, AnOutlineOfFewerThanTwoPointsHasNoBoundaryTiles)
		{
			// The leftover entry shows that the output is emptied even when there is nothing to
			// trace.
			std::vector<iVector2> tiles{{9, 9}};
			TileRegion::TraceBoundaryTiles({}, tiles);
			EXPECT_TRUE(tiles.empty());
			TileRegion::TraceBoundaryTiles({{2, 2}}, tiles);
			EXPECT_TRUE(tiles.empty());
			// Two equal points close an outline that has no edge, so this also counts as nothing
			// to trace.
			TileRegion::TraceBoundaryTiles({{2, 2}, {2, 2}}, tiles);
			EXPECT_TRUE(tiles.empty());
		}

		TEST(TileRegionTest, WrittenTilesReadBack)
		{
			// The negative start makes sure that signed coordinates survive the round trip.
			const TileRegion block = Block(-2, 5, 3, 2);
			OutputArchive out;
			block.Write(out);
			InputArchive in = test::ArchiveOf(test::BytesOf(out));
			TileRegion read;
			read.Read(in);
			EXPECT_EQ(read.min, block.min);
			EXPECT_EQ(read.max, block.max);
			EXPECT_EQ(read.tiles.size(), 6u);
			for (const iVector2& tile : block.tiles)
				EXPECT_TRUE(read.Contains(tile));
			EXPECT_EQ(in.GetRemaining(), 0u);
		}

		TEST(TileRegionTest, ADamagedTileCountFailsBeforeTheSetGrows)
		{
			OutputArchive out;
			out.WriteVarint(0);
			out.WriteRaw8(iVector2{0, 0});
			out.WriteRaw8(iVector2{1, 1});
			// The count claims 268,435,455 tiles, but only one follows.
			out.WriteVarint(0x0FFFFFFF);
			out.WriteRaw8(iVector2{0, 0});
			InputArchive in = test::ArchiveOf(test::BytesOf(out));
			TileRegion read;
			try
			{
				read.Read(in);
				FAIL() << "no error";
			}
			catch (const InputArchive::CorruptData& error)
			{
				EXPECT_STREQ(error.what(), "Unexpected end of stream");
			}
			// A set that reserved room for the claimed count before checking it against the
			// remaining bytes would have far more buckets than this.
			EXPECT_LT(read.tiles.GetNumBuckets(), 64u);
		}
	}
}
