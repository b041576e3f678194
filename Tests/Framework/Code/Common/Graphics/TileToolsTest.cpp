/*
 * Checks how tile textures are cut into pieces, how a map position picks one of them, and the
 * rectangle, colour, direction and quad helpers beside that. Each slicing call appends one entry
 * and its pieces to the same list, so an entry's index, which serves as tile id, and its first
 * piece depend on the order of the calls. The lookup tests therefore slice first and expect piece
 * indexes counted from the start of the whole list.
 */
#include "Common/Graphics/TileTools.h"

#include "Desktop/Graphics/PhysicalTexture.h"
#include "Support/RecordingLogSink.h"
#include "Support/RecordingTextureBatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace vek
{
	namespace
	{
		// A physical texture of that size in a texture of that region.
		Texture MadeTexture(float width, float height)
		{
			auto physical = std::make_shared<PhysicalTexture>();
			physical->size = {width, height};
			physical->texelScale = {1.0f / width, 1.0f / height};
			return Texture(physical);
		}

		TEST(TileTools, TexturesAreCutIntoTilePiecesWithTheirEntries)
		{
			struct Case
			{
				const char* name;
				float width, height;
				bool repeats;
				// Tiles of 120 rounded up: 130 / 120 is about 1.08, so odd has 2 columns. A
				// texture repeats as soon as either count is above 1.
				int columns, rows;
				const char* warning;  // empty: none
			};
			const Case cases[] = {
				{"one", 120.0f, 120.0f, false, 1, 1, ""},
				{"wide", 240.0f, 120.0f, true, 2, 1, ""},
				{"odd", 130.0f, 120.0f, true, 2, 1, "Tile texture odd of size 130;120 is not even multiple of 120"},
				{"tall", 120.0f, 360.0f, true, 1, 3, ""},
				// Over 255 tiles: cut into 255 pieces on that axis.
				{"huge", 120.0f * 300.0f, 120.0f, true, 255, 1, "Tile texture huge is larger than 255 tiles"},
			};
			for (const Case& c : cases)
			{
				test::LogCapture log;
				RepeatableTileCoordsList list;
				SliceTileTexture(list, c.name, MadeTexture(c.width, c.height));
				ASSERT_EQ(list.entries.size(), 1u);
				const RepeatableTileEntry& entry = list.entries[0];
				EXPECT_EQ(entry.firstPiece, 0u) << c.name;
				EXPECT_EQ(entry.repeats, c.repeats) << c.name;
				EXPECT_EQ(entry.columns, c.columns) << c.name;
				EXPECT_EQ(entry.rows, c.rows) << c.name;
				ASSERT_EQ(list.pieces.size(), static_cast<size_t>(c.columns * c.rows)) << c.name;
				// Equal pieces over the whole texture, row by row.
				const TileCoords& last = list.pieces.back();
				// The pieces share the texture evenly and need not be 120 pixels wide: odd is cut
				// at 1 / 2, pixel 65 of 130.
				EXPECT_NEAR(list.pieces[0].u1, 1.0f / c.columns, 1e-6f) << c.name;
				EXPECT_NEAR(list.pieces[0].v1, 1.0f / c.rows, 1e-6f) << c.name;
				EXPECT_NEAR(last.u1, 1.0f, 1e-5f) << c.name;
				EXPECT_NEAR(last.v1, 1.0f, 1e-5f) << c.name;
				if (*c.warning)
					EXPECT_TRUE(log.Contains(c.warning)) << c.name;
				else
					EXPECT_TRUE(log.Problems().empty()) << c.name;
			}
		}

		TEST(TileTools, MissingTextureLeavesAnEntryOnOneEmptyPiece)
		{
			RepeatableTileCoordsList list;
			SliceTileTexture(list, "one", MadeTexture(120.0f, 120.0f));
			SliceTileTexture(list, "", MadeTexture(120.0f, 120.0f));
			SliceTileTexture(list, "gone", Texture());
			ASSERT_EQ(list.entries.size(), 3u);
			ASSERT_EQ(list.pieces.size(), 3u);
			// Entry 0 is the good texture. The other two calls still take one entry and one piece
			// each, which keeps later ids in step with the calls.
			for (size_t i = 1; i < 3; ++i)
			{
				EXPECT_EQ(list.entries[i].firstPiece, i);
				EXPECT_FALSE(list.entries[i].repeats);
				EXPECT_EQ(list.entries[i].columns, 1);
				EXPECT_EQ(list.entries[i].rows, 1);
				EXPECT_TRUE(list.pieces[i].texture.IsEmpty());
			}
		}

		TEST(TileTools, MapPositionPicksThePieceOfARepeatingTexture)
		{
			// one takes piece 0, wide 1 and 2, block 3 to 6 row by row. The expected piece is
			// first piece + (y mod rows) * columns + (x mod columns): block at (0, 1) is 3 + 1 * 2
			// + 0 = 5. For wide at x = -5001 the C++ remainder is -1, which has to become 1,
			// giving 1 + 1 = 2.
			RepeatableTileCoordsList list;
			SliceTileTexture(list, "one", MadeTexture(120.0f, 120.0f));
			SliceTileTexture(list, "wide", MadeTexture(240.0f, 120.0f));
			SliceTileTexture(list, "block", MadeTexture(240.0f, 240.0f));
			struct Case
			{
				int32_t id, x, y;
				int64_t piece;
			};
			const Case cases[] = {
				{0, 5, 7, 0},
				{1, -1, 3, 2}, {1, 0, -4, 1}, {1, 1, 9, 2},
				{2, 0, 0, 3}, {2, 1, 0, 4}, {2, 0, 1, 5}, {2, -1, -1, 6},
				// Far left of the origin the remainder stays positive.
				{1, -5001, 0, 2},
				// An id beyond the entries draws nothing.
				{3, 0, 0, -1}, {-1, 0, 0, -1},
			};
			for (const Case& c : cases)
				EXPECT_EQ(GetTilePiece(list, c.id, c.x, c.y), c.piece) << c.id << " " << c.x << " " << c.y;
		}

		TEST(TileTools, PiecesBeyondThirtyTwoThousandAreStillFound)
		{
			RepeatableTileCoordsList list;
			// With one entry and 40000 pieces in place, wide becomes id 1 with pieces 40000 and
			// 40001, past the 32767 of a signed 16-bit index.
			list.entries.resize(1);
			list.pieces.resize(40000);
			SliceTileTexture(list, "wide", MadeTexture(240.0f, 120.0f));
			EXPECT_EQ(list.entries[1].firstPiece, 40000u);
			EXPECT_EQ(GetTilePiece(list, 1, 1, 0), 40001);
			EXPECT_EQ(list.pieces[40001].u0, 0.5f);
		}

		TEST(TileTools, RectanglesColoursAndDirectionsFollowTheirRules)
		{
			// Touching edges share no area, and the result is then all zeros. In the second pair
			// the right edge is min(10, 15) = 10, so the width is 10 - 5 = 5.
			EXPECT_EQ(IntersectRect({0.0f, 0.0f, 10.0f, 10.0f}, {10.0f, 0.0f, 5.0f, 5.0f}), (fpRect{0, 0, 0, 0}));
			EXPECT_EQ(IntersectRect({0.0f, 0.0f, 10.0f, 10.0f}, {5.0f, 2.0f, 10.0f, 3.0f}), (fpRect{5, 2, 5, 3}));

			const Color32 from{0, 100, 255, 255};
			const Color32 to{255, 200, 0, 255};
			const Color32 half = LerpColor(0.5f, from, to);
			// d = 127.
			EXPECT_EQ(half.r, 127);
			EXPECT_EQ(half.g, (200 * 127 + 100 * 128) / 255);
			EXPECT_EQ(half.b, 128);
			EXPECT_EQ(LerpColor(2.0f, from, to).r, 255);
			EXPECT_EQ(ModulateColor({255, 128, 10, 255}, {128, 128, 255, 0}).g, 128 * 128 / 255);

			const float h = std::sqrt(0.5f);
			struct Case
			{
				fpVector2 start, target, expected;
			};
			const Case turns[] = {
				{{1.0f, 0.0f}, {0.0f, 1.0f}, {h, h}},
				{{0.0f, 1.0f}, {1.0f, 0.0f}, {h, h}},
				{{1.0f, 0.0f}, {0.0f, -1.0f}, {h, -h}},
				{{1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}},
			};
			for (const Case& c : turns)
			{
				// The target comes before the start in the arguments. At one half a swap would not
				// show, which is why a quarter turn is checked too.
				const fpVector2 r = SlerpDirection(c.target, c.start, 0.5f);
				EXPECT_NEAR(r.x, c.expected.x, 1e-5f) << c.start << c.target;
				EXPECT_NEAR(r.y, c.expected.y, 1e-5f) << c.start << c.target;
			}
			// From (0, 1) to (1, 0) at a quarter the turn is clockwise.
			const fpVector2 quarter = SlerpDirection({1.0f, 0.0f}, {0.0f, 1.0f}, 0.25f);
			// A quarter of 90 degrees is 22.5, about (0.38, 0.92), still nearer the start.
			EXPECT_GT(quarter.x, 0.0f);
			EXPECT_GT(quarter.y, quarter.x);
		}

		TEST(TileTools, RawQuadsIntoAFullBatchLandInItsSpare)
		{
			test::RecordingTextureBatch batch(1);
			batch.Begin();
			AddRawQuad(batch, {1.0f, 1.0f}, {0.0f, 0.0f}, {10.0f, 20.0f}, {30.0f, 40.0f}, Color32::Blue());
			AddRawQuad(batch, {1.0f, 1.0f}, {0.0f, 0.0f}, {50.0f, 60.0f}, {70.0f, 80.0f}, Color32::White());
			EXPECT_EQ(batch.GetCount(), 1u);
			const CommonBatchQuad& first = batch.GetQuads()[0];
			// Vertex 1 joins the x of the first corner to the y of the second, where v is 1.
			EXPECT_EQ(first.vertices[1].x, 10.0f);
			EXPECT_EQ(first.vertices[1].y, 40.0f);
			EXPECT_EQ(first.vertices[1].v, 1.0f);
			EXPECT_EQ(first.vertices[2].u, 1.0f);
			EXPECT_EQ(first.vertices[0].colour.b, 255);
			// The second went to the spare slot after the capacity.
			EXPECT_EQ(batch.GetQuads()[1].vertices[0].x, 50.0f);
			batch.End();
		}
	}
}
