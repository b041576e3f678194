/*
 * Checks the minimap's arithmetic without a widget or a GL context: the colour of a tile, the
 * painting of a region, the tiles under a world rectangle, the visible part of the level and the
 * fade. A tile is 120 world units wide throughout. TileCover turns rectangles into the tile sets
 * that TileColour reads through the paint rules, and ComputeView turns widget size, focus and
 * clamp bits into the view's world rectangle and its tiles.
 */
#include "Game/Hud/MiniMapPainting.h"

#include "Game/World/Grid/ByteGrid.h"

#include <gtest/gtest.h>

#include <vector>

namespace vek
{
	namespace
	{
		// Four different values, so a matching colour shows which rule decided.
		const MiniMap::Colours Colours{{1, 1, 1, 255}, {2, 2, 2, 255}, {3, 3, 3, 255}, {4, 4, 4, 255}};

		bool Same(Color32 a, Color32 b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

		TEST(MiniMapPaintingTest, TileColourFollowsTheFlagsInOrder)
		{
			MiniMap::TileSet blocks{0.9f};
			// Only the last row asks about this tile; the others use (0, 0), which the set does
			// not hold.
			blocks.Insert(iVector2{5, 5});
			struct Case
			{
				uint8_t flags;
				bool detector;
				iVector2 tile;
				Color32 expected;
			};
			// Any of 0x04, 0x08 and 0x40 gives bedrock, even with the open bit 0x02 set. 0x80
			// counts only with the detector, and then wins over 0x01 and 0x02. Of the rest, 0x01
			// fogs the tile even beside 0x02, so 0x03 is fogged and 0x02 open.
			const Case cases[] = {
				{0x4C, false, {0, 0}, Colours.bedrock},
				{0x04, false, {0, 0}, Colours.bedrock},
				{0x08 | 0x02, false, {0, 0}, Colours.bedrock},
				{0x40, true, {0, 0}, Colours.bedrock},
				{0x80, true, {0, 0}, Colours.resource},
				{0x80 | 0x03, true, {0, 0}, Colours.resource},
				// Without the detector the other rules decide.
				{0x80 | 0x02, false, {0, 0}, Colours.open},
				{0x80 | 0x03, false, {0, 0}, Colours.fow},
				{0x02, false, {0, 0}, Colours.open},
				{0x12, false, {0, 0}, Colours.open},
				{0x03, false, {0, 0}, Colours.fow},
				{0x00, false, {0, 0}, Colours.fow},
				{0x01, false, {0, 0}, Colours.fow},
				// An open tile under a blocking entity stays fogged.
				{0x02, false, {5, 5}, Colours.fow},
			};
			for (const Case& c : cases)
			{
				MiniMap::PaintRules rules;
				rules.mineralDetector = c.detector;
				rules.blockTiles = &blocks;
				EXPECT_TRUE(Same(MiniMap::TileColour(c.flags, c.tile, Colours, rules), c.expected))
					<< "flags " << int(c.flags) << " detector " << c.detector;
			}
		}

		TEST(MiniMapPaintingTest, StaticBlockTilesFogOpenTilesToo)
		{
			MiniMap::TileSet statics{0.9f};
			// The rectangle runs from x 240 to 480 and y 120 to 240, so it covers tiles (2, 1) and
			// (3, 1); (4, 1) begins where it ends and stays open.
			MiniMap::InsertTiles(MiniMap::TileCover({240.0f, 120.0f, 240.0f, 120.0f}), statics);
			EXPECT_EQ(statics.size(), 2u);
			MiniMap::PaintRules rules;
			rules.staticBlockTiles = &statics;
			EXPECT_TRUE(Same(MiniMap::TileColour(0x02, {2, 1}, Colours, rules), Colours.fow));
			EXPECT_TRUE(Same(MiniMap::TileColour(0x02, {3, 1}, Colours, rules), Colours.fow));
			EXPECT_TRUE(Same(MiniMap::TileColour(0x02, {4, 1}, Colours, rules), Colours.open));
		}

		TEST(MiniMapPaintingTest, OnlyTheRegionInsideTheGridIsPainted)
		{
			ByteGrid grid;
			grid.Resize({4, 3});
			grid.Fill(0x02);
			// One pixel for each of the 4 x 3 tiles, in a colour no rule can give, so an untouched
			// pixel is recognisable.
			std::vector<Color32> pixels(12, Color32{9, 9, 9, 9});
			const MiniMap::PaintRules rules;
			MiniMap::PaintTiles(grid, {2, -5, 10, 7}, Colours, rules, pixels.data());
			for (int y = 0; y < 3; ++y)
				for (int x = 0; x < 4; ++x)
				{
					// The region covers columns 2 to 11 and rows -5 to 1. Cut to the grid, columns
					// 2 and 3 of rows 0 and 1 remain.
					const bool inside = x >= 2 && y < 2;
					EXPECT_TRUE(Same(pixels[y * 4 + x], inside ? Colours.open : Color32{9, 9, 9, 9})) << x << "," << y;
				}
			// A region outside the grid paints nothing.
			std::vector<Color32> untouched(12, Color32{9, 9, 9, 9});
			MiniMap::PaintTiles(grid, {10, 10, 3, 3}, Colours, rules, untouched.data());
			MiniMap::PaintTiles(grid, {0, 0, 0, 0}, Colours, rules, untouched.data());
			for (const Color32& pixel : untouched)
				EXPECT_TRUE(Same(pixel, Color32{9, 9, 9, 9}));
		}

		TEST(MiniMapPaintingTest, SizeWarningLimits)
		{
			struct Case
			{
				int32_t w;
				int32_t h;
				bool tooLarge;
			};
			// Both limits are inclusive. 257 x 256 passes because only one side is over 256, 257 x
			// 257 fails because both are, and 513 fails whatever the other side is.
			const Case cases[] = {{300, 300, true}, {512, 100, false}, {513, 10, true}, {10, 513, true},
				{256, 512, false}, {257, 257, true}, {257, 256, false}};
			for (const Case& c : cases)
				EXPECT_EQ(MiniMap::IsTooLarge(c.w, c.h), c.tooLarge) << c.w << "x" << c.h;
		}

		// A left edge at 119 already counts as tile 1 and a top edge at 239 as tile 2, while sizes
		// of 121 and 241 come out as two and three tiles. Positions left of the level give
		// negative tiles.
		TEST(MiniMapPaintingTest, TileCoverKeepsBordersOutOfTheNextTile)
		{
			EXPECT_EQ(MiniMap::TileCover({0.0f, 0.0f, 120.0f, 120.0f}), (iRect{0, 0, 1, 1}));
			EXPECT_EQ(MiniMap::TileCover({119.0f, 239.0f, 121.0f, 241.0f}), (iRect{1, 2, 2, 3}));
			EXPECT_EQ(MiniMap::TileCover({-120.0f, 0.0f, 1.0f, 1.0f}), (iRect{-1, 0, 1, 1}));
		}

		TEST(MiniMapViewTest, ClampBitsRunTopBottomLeftRight)
		{
			// A 200 x 100 pixel widget at 10 pixels a tile shows 20 x 10 tiles:
			// 2400 x 1200 world units.
			const fpVector2 widget{200.0f, 100.0f};
			struct Case
			{
				const char* what;
				fpVector2 focus;
				// Bit 1 holds the top edge and bit 4 the left, as the last two rows show; 15 sets
				// all four.
				uint32_t clamp;
				iVector2 grid;
				fpVector2 origin;
			};
			// Unclamped, the origin is the focus less (1200, 600), so (3000, 2000) gives (1800,
			// 1400). A grid of 100 tiles is 12000 units long, which limits the origin to 12000 -
			// 2400 = 9600 and 12000 - 1200 = 10800.
			const Case cases[] = {
				{"inside, all bits", {3000.0f, 2000.0f}, 15, {100, 100}, {1800.0f, 1400.0f}},
				{"top-left corner", {100.0f, 100.0f}, 15, {100, 100}, {0.0f, 0.0f}},
				{"bottom-right corner", {11900.0f, 11900.0f}, 15, {100, 100}, {9600.0f, 10800.0f}},
				// A level smaller than the view: bottom and right win.
				{"small level", {100.0f, 100.0f}, 15, {10, 5}, {1200.0f - 2400.0f, 600.0f - 1200.0f}},
				{"no clamp runs past the edge", {100.0f, 100.0f}, 0, {100, 100}, {-1100.0f, -500.0f}},
				{"only top", {100.0f, 100.0f}, 1, {100, 100}, {-1100.0f, 0.0f}},
				{"only left", {100.0f, 100.0f}, 4, {100, 100}, {0.0f, -500.0f}},
			};
			for (const Case& c : cases)
			{
				const MiniMap::View view = MiniMap::ComputeView(widget, 10.0f, c.focus, c.clamp, c.grid);
				EXPECT_FLOAT_EQ(view.halfExtent.x, 1200.0f) << c.what;
				EXPECT_FLOAT_EQ(view.halfExtent.y, 600.0f) << c.what;
				EXPECT_FLOAT_EQ(view.origin.x, c.origin.x) << c.what;
				EXPECT_FLOAT_EQ(view.origin.y, c.origin.y) << c.what;
				EXPECT_EQ(view.viewRect, (fpRect{c.origin.x, c.origin.y, 2400.0f, 1200.0f})) << c.what;
			}
		}

		TEST(MiniMapViewTest, VisibleTilesHaveAMargin)
		{
			const MiniMap::View view = MiniMap::ComputeView({200.0f, 100.0f}, 10.0f, {3000.0f, 2000.0f}, 15, {100, 100});
			// Origin (1800, 1400) to (4200, 2600): tiles 15 to 35 and 11 to 21,
			// one more before and two after.
			EXPECT_EQ(view.visibleTiles, (iRect{14, 10, 23, 13}));
			// -1100 / 120 is about -9.2 and rounds down to -10; one more before it makes -11.
			// Cutting toward zero would give -9 and lose a column at the left.
			const MiniMap::View past = MiniMap::ComputeView({200.0f, 100.0f}, 10.0f, {100.0f, 100.0f}, 0, {100, 100});
			// Origin (-1100, -500): the tiles round down past the edge.
			EXPECT_EQ(past.visibleTiles, (iRect{-11, -6, 23, 13}));
		}

		TEST(MiniMapViewTest, AncestorAlphaFadesTheMap)
		{
			struct Case
			{
				float a;
				float mapAlpha;
				float gate;
			};
			// The map's alpha climbs from 0 at 0.2 to 1 at 1, so 0.6 gives 0.4 / 0.8 = 0.5. The
			// gate is already full at 0.2 and falls to 0 below that, so 0.1 gives 0.5.
			const Case cases[] = {{1.0f, 1.0f, 1.0f}, {0.6f, 0.5f, 1.0f}, {0.2f, 0.0f, 1.0f}, {0.1f, 0.0f, 0.5f},
				{0.0f, 0.0f, 0.0f}};
			for (const Case& c : cases)
			{
				const MiniMap::Fade fade = MiniMap::FadeFromAncestorAlpha(c.a);
				EXPECT_NEAR(fade.mapAlpha, c.mapAlpha, 1e-6f) << c.a;
				EXPECT_NEAR(fade.gate, c.gate, 1e-6f) << c.a;
			}
		}
	}
}
