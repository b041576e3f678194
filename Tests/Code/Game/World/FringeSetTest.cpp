/*
 * Builds fringe sets from small made-up picture folders and checks which list a picture's name
 * leads to, how lists are padded and filled in, and where the quads lie. Each side or corner has
 * three lists: 0 for solid, 1 for dug and 2 for air. Most tests go through Folder and Built, which
 * call BuildPieces without loading; the last two go through Load and Reload. Pictures are
 * recognised by the left edge of their region.
 */
#include "Game/World/FringeSet.h"

#include "Common/Engine/AssetHandler.h"
#include "Common/Graphics/TextLayoutValues.h"
#include "Common/Shared/StringTools.h"
#include "Support/RecordingTextureBatch.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// Pictures of a 256 × 128 page, each told apart by the left edge of its
		// region: the n-th name given starts at x = n.
		TextureMap Folder(std::initializer_list<const char*> names, fpVector2 size = {40.0f, 20.0f})
		{
			// Static, so all folders share one page. Regions start at y 8, which gives the v
			// values 8/128 and 28/128 at the default height of 20.
			static const std::shared_ptr<PhysicalTexture> page = test::MakeTestPhysicalTexture(5, {256.0f, 128.0f});
			TextureMap textures;
			float x = 0.0f;
			for (const char* name : names)
				textures[name] = Texture(page, {x++, 8.0f, size.x, size.y}, "piece");
			return textures;
		}

		std::unique_ptr<FringeSet> Built(const TextureMap& textures)
		{
			auto set = std::make_unique<FringeSet>();
			set->BuildPieces(textures);
			return set;
		}

		// The pictures of a list by their region's left edge.
		std::vector<float> Pieces(const std::vector<FringePiece>& list)
		{
			std::vector<float> xs;
			for (const FringePiece& piece : list)
				xs.push_back(piece.texture.region.x);
			return xs;
		}

		std::vector<int32_t> Orders(const std::vector<FringePiece>& list)
		{
			std::vector<int32_t> orders;
			for (const FringePiece& piece : list)
				orders.push_back(piece.order);
			return orders;
		}

		TEST(FringeSetTest, EachNameFillsItsGroupsListWithItsOrderBase)
		{
			// The left edges follow this order: top_solid_01 is 0, side_dug_01 is 1, and so on to
			// bottom_left_solid_01 at 10.
			const auto set = Built(Folder({"top_solid_01", "side_dug_01", "bottom_air_01", "top_corner_air_01",
				"bottom_corner_solid_01", "right_solid_01", "left_solid_01", "top_right_air_01", "top_left_air_01",
				"bottom_right_solid_01", "bottom_left_solid_01"}));
			EXPECT_EQ(Orders(set->top.lists[0]), (std::vector<int32_t>{3000000}));
			EXPECT_EQ(Orders(set->bottom.lists[2]), (std::vector<int32_t>{21000000}));
			// "side" serves both sides; "right" and "left" add to their own.
			EXPECT_EQ(Pieces(set->right.lists[1]), (std::vector<float>{1}));
			EXPECT_EQ(Orders(set->right.lists[1]), (std::vector<int32_t>{12000000}));
			EXPECT_EQ(Pieces(set->right.lists[0]), (std::vector<float>{5}));
			EXPECT_EQ(Pieces(set->left.lists[0]), (std::vector<float>{6}));
			EXPECT_EQ(Pieces(set->left.lists[1]), (std::vector<float>{1}));
			// The shared corners, then the named ones, each group the other side's.
			EXPECT_EQ(Pieces(set->topLeft.lists[2]), (std::vector<float>{3, 7}));
			// The shared and the named picture have the same order, so the base goes by the group
			// and not by the picture.
			EXPECT_EQ(Orders(set->topLeft.lists[2]), (std::vector<int32_t>{24000000, 24000000}));
			EXPECT_EQ(Pieces(set->topRight.lists[2]), (std::vector<float>{3, 8}));
			EXPECT_EQ(Pieces(set->bottomLeft.lists[0]), (std::vector<float>{4, 9}));
			EXPECT_EQ(Pieces(set->bottomRight.lists[0]), (std::vector<float>{4, 10}));
			EXPECT_TRUE(set->hasCorners);
		}

		TEST(FringeSetTest, NumbersRunFromOneUntilTheFirstMissing)
		{
			// The top list stops at the missing 03 and never reaches 04. The side has no 01 to
			// start from. For the bottom, 00 lies before the start and a plain 1 lacks the second
			// digit.
			const auto set = Built(Folder({"top_solid_01", "top_solid_02", "top_solid_04", "side_solid_02",
				"bottom_solid_00", "bottom_solid_1"}));
			EXPECT_EQ(Pieces(set->top.lists[0]), (std::vector<float>{0, 1}));
			EXPECT_TRUE(set->right.lists[0].empty());
			EXPECT_TRUE(set->bottom.lists[0].empty());
			EXPECT_FALSE(set->hasCorners);
		}

		TEST(FringeSetTest, ListsArePaddedToAPowerOfTwoByRepeatingThemInOrder)
		{
			struct Case
			{
				std::vector<const char*> names;
				std::vector<float> pieces;
			};
			// A size that is already a power of two stays as it is. Others grow past the next
			// power to the one after, which evens out the repeats: three pictures fill 8 places as
			// 3, 3 and 2, where 4 places would give 2, 1 and 1.
			const Case cases[] = {
				{{"top_solid_01"}, {0}},
				{{"top_solid_01", "top_solid_02"}, {0, 1}},
				{{"top_solid_01", "top_solid_02", "top_solid_03"}, {0, 1, 2, 0, 1, 2, 0, 1}},
				{{"top_solid_01", "top_solid_02", "top_solid_03", "top_solid_04"}, {0, 1, 2, 3}},
				// Frequencies 4, 3, 3, 3, 3 out of 16.
				{{"top_solid_01", "top_solid_02", "top_solid_03", "top_solid_04", "top_solid_05"},
					{0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0, 1, 2, 3, 4, 0}},
			};
			for (const Case& c : cases)
			{
				TextureMap textures = Folder({});
				float x = 0.0f;
				for (const char* name : c.names)
				{
					// Folder takes a braced list only, so pictures named in a vector are made one
					// at a time and given their left edge by hand.
					Texture piece = Folder({"a"})["a"];
					piece.region.x = x++;
					textures[name] = piece;
				}
				const auto set = Built(textures);
				EXPECT_EQ(Pieces(set->top.lists[0]), c.pieces) << c.names.size();
			}
		}

		TEST(FringeSetTest, EmptyDugAndAirListsFallBackToSolidThenDug)
		{
			const auto solidOnly = Built(Folder({"top_solid_01"}));
			EXPECT_EQ(Pieces(solidOnly->top.lists[1]), (std::vector<float>{0}));
			EXPECT_EQ(Pieces(solidOnly->top.lists[2]), (std::vector<float>{0}));
			const auto withAir = Built(Folder({"top_solid_01", "top_air_01"}));
			// The dug list falls back to solid even when there are air pictures; air is no source
			// for it.
			EXPECT_EQ(Pieces(withAir->top.lists[1]), (std::vector<float>{0}));
			EXPECT_EQ(Pieces(withAir->top.lists[2]), (std::vector<float>{1}));
			const auto withDug = Built(Folder({"top_solid_01", "top_dug_01"}));
			// Air prefers the dug picture, 1, over the solid one, 0.
			EXPECT_EQ(Pieces(withDug->top.lists[2]), (std::vector<float>{1}));
			// Corners count by their air lists, which fall back like any other.
			EXPECT_TRUE(Built(Folder({"top_corner_solid_01"}))->hasCorners);
			EXPECT_TRUE(Built(Folder({"bottom_corner_air_01"}))->hasCorners);
			EXPECT_FALSE(Built(Folder({"top_solid_01", "side_air_01"}))->hasCorners);
		}

		TEST(FringeSetTest, PiecesAreCentredOnTheirAnchorsAndTheLeftHandOnesMirrored)
		{
			const auto set = Built(Folder({"top_solid_01", "side_solid_01", "bottom_solid_01", "top_corner_solid_01",
				"bottom_corner_solid_01", "top_left_solid_01"}));
			struct Case
			{
				const char* name;
				const FringePiece* piece;
				fpVector2 anchor;
				bool mirrored;
			};
			// Anchors are the edge midpoints and corners of a 120 by 120 tile. With pictures of 40
			// by 20 the top piece spans x 40 to 80 and y -10 to 10, half of it outside the tile.
			const Case cases[] = {
				{"top", &set->top.lists[0][0], {60, 0}, false},
				{"right", &set->right.lists[0][0], {120, 60}, false},
				{"bottom", &set->bottom.lists[0][0], {60, 120}, false},
				{"left", &set->left.lists[0][0], {0, 60}, true},
				{"top left", &set->topLeft.lists[0][0], {0, 0}, false},
				{"top right", &set->topRight.lists[0][0], {120, 0}, true},
				{"bottom left", &set->bottomLeft.lists[0][0], {0, 120}, false},
				{"bottom right", &set->bottomRight.lists[0][0], {120, 120}, true},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				const CommonBatchVertexFormat* v = c.piece->quad.vertices;
				EXPECT_EQ((fpVector2{v[0].x, v[0].y}), (fpVector2{c.anchor.x - 20.0f, c.anchor.y - 10.0f}));
				EXPECT_EQ((fpVector2{v[1].x, v[1].y}), (fpVector2{c.anchor.x - 20.0f, c.anchor.y + 10.0f}));
				EXPECT_EQ((fpVector2{v[3].x, v[3].y}), (fpVector2{c.anchor.x + 20.0f, c.anchor.y + 10.0f}));
				// Taken from the piece itself, so the expected u fits whichever picture ended up
				// first in the list.
				const float x = c.piece->texture.region.x;
				const float u0 = x / 256.0f;
				const float u1 = (x + 40.0f) / 256.0f;
				// Vertex 0 is on the left. Mirroring swaps only the u values and leaves the
				// positions: the left piece, cut at x 1, starts with 41/256 in place of 1/256.
				EXPECT_FLOAT_EQ(v[0].u, c.mirrored ? u1 : u0);
				EXPECT_FLOAT_EQ(v[2].u, c.mirrored ? u0 : u1);
				EXPECT_FLOAT_EQ(v[1].v, 28.0f / 128.0f);
				EXPECT_FLOAT_EQ(v[0].v, 8.0f / 128.0f);
				EXPECT_EQ(v[0].colour, (Color32{255, 255, 255, 255}));
				EXPECT_EQ(v[0].z, 0.0f);
			}
			// A picture named for the left is mirrored too.
			const auto named = Built(Folder({"left_solid_01"}));
			ASSERT_EQ(named->left.lists[0].size(), 1u);
			EXPECT_FLOAT_EQ(named->left.lists[0][0].quad.vertices[0].u, 40.0f / 256.0f);
		}

		TEST(FringeSetTest, APieceSnapsToThePixelGridWhenThatIsOn)
		{
			const float saved = PixelSnapSize;
			PixelSnapSize = 8.0f;
			const auto set = Built(Folder({"top_solid_01"}, {41.0f, 20.0f}));
			// The snapping happens while the pieces are built, so the global can be put back
			// before the checks.
			PixelSnapSize = saved;
			// -20.5 is -2.56 cells: -3 cells, and -10 is -1.25: -1.
			EXPECT_EQ(set->top.lists[0][0].quad.vertices[0].x, 60.0f - 24.0f);
			EXPECT_EQ(set->top.lists[0][0].quad.vertices[0].y, -8.0f);
			// The offset from the anchor is snapped, not the final position: 60 - 20.5 = 39.5
			// would have snapped to 40, not 36. The width stays 41, so the right edge need not lie
			// on the grid.
			EXPECT_EQ(set->top.lists[0][0].quad.vertices[3].x, 60.0f - 24.0f + 41.0f);
		}

		// Counts its loads and gives every one a top piece.
		class CountingFringeSet : public FringeSet
		{
		public:
			// Stands in for the real loading: it needs no files, and the state moves from loading
			// to loaded around the building as a finished load would leave it.
			void Load(AssetHandler&) override
			{
				++loads;
				SetLoadState(StateLoading);
				BuildPieces(Folder({"top_solid_01"}));
				SetLoadState(StateLoaded);
			}
			int loads = 0;
		};

		TEST(FringeSetTest, OnlyAChangedPictureLoadsTheSetAgain)
		{
			AssetHandler handler;
			CountingFringeSet set;
			set.Load(handler);
			const std::string xml = "Tiles/Fringes/mine.xml";
			const std::string png = "Tiles/Fringes/mine/top_solid_01.png";
			// A changed xml file does not count, so the total stays at the one load made directly
			// above.
			set.Reload(handler, ChangedFileSet({const_string_range(xml.c_str())}));
			EXPECT_EQ(set.loads, 1);
			set.Reload(handler, ChangedFileSet({const_string_range(png.c_str())}));
			EXPECT_EQ(set.loads, 2);
			// Emptied first: one piece again, not two.
			EXPECT_EQ(set.top.lists[0].size(), 1u);
			EXPECT_EQ(set.GetLoadState(), FringeSet::StateLoaded);
		}

		TEST(FringeSetTest, WithoutATextureCacheTheSetLoadsEmpty)
		{
			// This handler was given no texture cache. The load still ends as loaded, with empty
			// lists, and does not stay unfinished.
			AssetHandler handler;
			FringeSet set;
			set.Load(handler);
			EXPECT_EQ(set.GetLoadState(), FringeSet::StateLoaded);
			EXPECT_TRUE(set.top.lists[0].empty());
		}
	}
}
