#include "Game/Medializers/Presentation/VisualizerImpl.h"
#include "Common/Engine/AssetHandler.h"
#include "Common/Shared/StringTools.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Game/Core/GameComponents.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/World/FringeSet.h"
#include "Game/World/Grid/ByteGrid.h"
#include "Game/World/WorldAssetTypes.h"
#include "Game/World/Tileset.h"
#include "Framework/Code/Common/Graphics/TextureHandlerFixture.h"
#include "Support/RecordingTextureBatch.h"
#include "Common/Engine/Debug/DebugDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		constexpr int32_t Width = 40;
		constexpr int32_t Height = 20;

		// Tile ids of the test tileset.
		enum : uint16_t
		{
			Rock = 0,     // fringe 0
			Gem = 1,      // fringe 1
			Regrowing = 2, // fringe 0, grows back when dug
			Stray = 3,    // fringe 7, a set that is not there
		};

		// A set whose every list holds one piece, told apart by the region's
		// left edge: 10 × group + list (top 0, right 1, bottom 2, left 3, then
		// the corners), plus 100 for the second set.
		std::shared_ptr<FringeSet> MakeSet(int32_t index, bool corners)
		{
			static const std::shared_ptr<PhysicalTexture> page = test::MakeTestPhysicalTexture(9, {512.0f, 64.0f});
			const char* groups[] = {"top", "right", "bottom", "left", "top_left", "top_right", "bottom_left",
				"bottom_right"};
			const char* lists[] = {"_solid_01", "_dug_01", "_air_01"};
			TextureMap textures;
			for (int g = 0; g < (corners ? 8 : 4); ++g)
				for (int l = 0; l < 3; ++l)
					textures[std::string(groups[g]) + lists[l]] =
						Texture(page, {float(100 * index + 10 * g + l), 0.0f, 20.0f, 20.0f}, "piece");
			auto set = std::make_shared<FringeSet>();
			set->BuildPieces(textures);
			return set;
		}

		class FringeDrawTest : public test::SimulatorTestWorld
		{
		protected:
			FringeDrawTest()
			{
				auto layer = std::make_shared<TilemapLayer>();
				layer->width = Width;
				layer->height = Height;
				layer->tileset = std::make_shared<Tileset>();
				Tileset& tiles = *layer->tileset;
				tiles.tiles.resize(4);
				tiles.tiles[Rock].fringe = 0;
				tiles.tiles[Gem].fringe = 1;
				tiles.tiles[Regrowing].fringe = 0;
				tiles.tiles[Regrowing].regenTime = 5.0f;
				tiles.tiles[Stray].fringe = 7;
				tiles.fringes = {MakeSet(0, true), MakeSet(1, true)};
				layer->cells = std::make_unique<uint16_t[]>(size_t(Width * Height));
				std::fill_n(layer->cells.get(), Width * Height, uint16_t{Rock});
				layer_ = layer.get();
				Level().level.layers = {layer};
				Level().level.foregroundIndex = 0;
				Level().tileFlags.Resize({Width, Height});
				Level().tileFlags.Fill(0x01);
				Level().currentLevel = &level_;
				level_.environments.clear();
				components_ = std::make_shared<GameComponents>(
					game_.system, DefinitionTable<MenuDefinition>::Instance().GetDefault(), World(), Collection());
				visualizer_ = std::make_unique<VisualizerImpl>(
					components_, VisualizerImpl::LightBufferSource{}, [](const_string_range) { return Texture(); });
				visualizer_->BuildFringeMap();
				visualizer_->cameraClamp = 0x0F;
				LookAt(600.0f, 600.0f);
			}

			void LookAt(float x, float y)
			{
				FrameView& view = visualizer_->view;
				view = {x, y, 1200.0f, 600.0f, 600.0f, 1.0f, 0.5f, 1.0f, 0.5f};
			}

			void Set(int32_t x, int32_t y, uint16_t tile, bool solid = true)
			{
				layer_->cells[size_t(x + y * Width)] = tile;
				Level().tileFlags.GetCells()[size_t(x + y * Width)] = solid ? 0x01 : 0x00;
				visualizer_->UpdateFringeMap({x, y, 1, 1});
			}

			std::vector<FringeQuad> QuadsOf(int32_t x, int32_t y) const
			{
				std::vector<FringeQuad> found;
				for (const FringeQuad& q : visualizer_->fringeQuads)
					if (q.x == x && q.y == y)
						found.push_back(q);
				return found;
			}

			static std::vector<float> Pieces(std::vector<FringeQuad> quads)
			{
				std::vector<float> xs;
				for (const FringeQuad& q : quads)
					xs.push_back(q.texture ? q.texture->region.x : -1.0f);
				std::sort(xs.begin(), xs.end());
				return xs;
			}

			std::vector<CommonBatchQuad> Draw(uint32_t capacity = 4096)
			{
				test::RecordingTextureBatch batch(capacity);
				batch.Begin();
				visualizer_->DrawFringes(batch);
				batch.End();
				return batch.Quads();
			}

			// Marks every cached quad, so that a rebuilt one shows unmarked.
			void Mark()
			{
				for (FringeQuad& q : visualizer_->fringeQuads)
					q.quad.vertices[0].z = 99.0f;
			}

			std::vector<iVector2> RebuiltTiles() const
			{
				std::vector<iVector2> tiles;
				for (const FringeQuad& q : visualizer_->fringeQuads)
					if (q.quad.vertices[0].z != 99.0f &&
						std::find(tiles.begin(), tiles.end(), iVector2{q.x, q.y}) == tiles.end())
						tiles.push_back({q.x, q.y});
				return tiles;
			}

			LevelDefinition level_;
			TilemapLayer* layer_ = nullptr;
			std::shared_ptr<GameComponents> components_;
			std::unique_ptr<VisualizerImpl> visualizer_;
		};

		TEST_F(FringeDrawTest, CodesOutsideHiddenAndInsideTheLayer)
		{
			Set(1, 1, Rock, false);
			Set(2, 1, Regrowing, false);
			Set(3, 1, Stray);
			Set(4, 1, Gem);
			Level().tileFlags.GetCells()[size_t(5 + 1 * Width)] = 0x01 | 0x04;
			Level().tileFlags.GetCells()[size_t(6 + 1 * Width)] = 0x08;
			struct Case
			{
				const char* name;
				iVector2 tile;
				uint32_t clamp;
				int32_t filler;
				int32_t hiddenFiller;
				int32_t code;
			};
			const Case cases[] = {
				{"left, clamped", {-1, 3}, 0x04, 1, 0, -1},
				{"left before top", {-1, -1}, 0x04, 1, 0, -1},
				{"top, unclamped", {3, -1}, 0x04, 1, 0, 1},
				{"right, clamped", {Width, 3}, 0x08, 1, 0, -1},
				{"bottom, unclamped", {3, Height}, 0x08, 0, 0, 0},
				{"bottom, clamped", {3, Height}, 0x02, 0, 0, -1},
				// A filler naming no loaded set is unusable, as a map entry is.
				{"filler out of range", {3, Height}, 0, 9, 0, -2},
				{"filler without a fringe", {3, Height}, 0, -1, 0, -2},
				{"air", {1, 1}, 0, 0, 0, -4},
				{"dug, grows back", {2, 1}, 0, 0, 0, -3},
				{"solid without its set", {3, 1}, 0, 0, 0, -2},
				{"solid", {4, 1}, 0, 0, 0, 1},
				{"hidden", {5, 1}, 0, 0, 1, 1},
				{"hidden on entering", {6, 1}, 0, 0, 0, 0},
				{"hidden, unusable filler", {6, 1}, 0, 0, 12, -2},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				visualizer_->cameraClamp = c.clamp;
				visualizer_->fillerFringe = c.filler;
				visualizer_->hiddenFillerFringe = c.hiddenFiller;
				EXPECT_EQ(visualizer_->GetFringeCode(c.tile.x, c.tile.y), c.code);
			}
		}

		TEST_F(FringeDrawTest, APieceGoesWhereTheNeighbourIsLargerOrNotAUsableSet)
		{
			const FringeSet& set = *visualizer_->fringeSets[1];
			struct Case
			{
				int32_t neighbour;
				// The region's left edge of the piece chosen, or -1 for none.
				float piece;
			};
			// Own index 1; the top group's lists start at 100 (solid), 101 (dug), 102 (air).
			const Case cases[] = {{2, 100}, {1, -1}, {0, -1}, {-1, -1}, {-2, 100}, {-3, 101}, {-4, 102}};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.neighbour);
				visualizer_->fringeQuads.clear();
				visualizer_->AddFringePiece(c.neighbour, 1, set.top, {240.0f, 360.0f}, 0, 0, 2, 3);
				ASSERT_EQ(visualizer_->fringeQuads.size(), c.piece < 0.0f ? 0u : 1u);
				if (c.piece < 0.0f)
					continue;
				const FringeQuad& q = visualizer_->fringeQuads[0];
				EXPECT_EQ(q.texture->region.x, c.piece);
				// The piece's quad, centred on the top edge's middle, moved to the tile.
				EXPECT_EQ(q.quad.vertices[0].x, 240.0f + 60.0f - 10.0f);
				EXPECT_EQ(q.quad.vertices[0].y, 360.0f - 10.0f);
			}
		}

		TEST_F(FringeDrawTest, KeysAndHashesOfPinnedTiles)
		{
			// The pair hash of (3, 2) is 0xCD94BE96: step 6 of 8.
			Set(3, 1, Rock, false);
			visualizer_->GenerateFringeQuads({0, 0, Width, Height});
			const std::vector<FringeQuad> quads = QuadsOf(3, 2);
			// Its top piece against air and both upper corners.
			ASSERT_EQ(Pieces(quads), (std::vector<float>{2, 42, 52}));
			std::vector<int32_t> keys;
			for (const FringeQuad& q : quads)
				keys.push_back(q.key);
			std::sort(keys.begin(), keys.end());
			// Place 2 × 16 + 3 = 35, step 6 of the first hash: 600000; the top
			// order 3000000 and the air list 20000000; the corners 4000000.
			EXPECT_EQ(keys, (std::vector<int32_t>{23600035, 24600035, 24600035}));

			// The right side of (2, 1) against the air: place 1 × 16 + 2, the
			// side order and the air list, the step of its pair hash 0xCD94BF53 (3).
			const std::vector<FringeQuad> right = QuadsOf(2, 1);
			ASSERT_EQ(Pieces(right), (std::vector<float>{12}));
			EXPECT_EQ(VisualizerImpl::VeinHash(2, 1), 0xCD94BF53u);
			EXPECT_EQ(right[0].key, 18 + 22000000 + 300000);

			// An index of 1 takes 100000000 off: the key wraps below zero.
			visualizer_->fringeQuads.clear();
			const uint32_t h = VisualizerImpl::VeinHash(3, 2);
			EXPECT_EQ(h, 0xCD94BE96u);
			visualizer_->AddFringePiece(-4, 1, visualizer_->fringeSets[1]->top, {0.0f, 0.0f},
				(h & 7u) * 100000u - 100000000u, h, 3, 2);
			ASSERT_EQ(visualizer_->fringeQuads.size(), 1u);
			EXPECT_EQ(visualizer_->fringeQuads[0].key, 35 + 23000000 + 600000 - 100000000);
		}

		TEST_F(FringeDrawTest, CornersComeFromTheSmallerIndexAndOnlyFromSetsWithCorners)
		{
			// A gem under air with rock on its upper diagonals: its upper corners
			// come from set 0, its top from set 1.
			Set(3, 1, Rock, false);
			Set(3, 2, Gem);
			visualizer_->GenerateFringeQuads({0, 0, Width, Height});
			EXPECT_EQ(Pieces(QuadsOf(3, 2)), (std::vector<float>{42, 52, 102}));
			// The rock beside it gets its solid side piece against the larger index.
			EXPECT_EQ(Pieces(QuadsOf(2, 2)), (std::vector<float>{10}));
			EXPECT_EQ(Pieces(QuadsOf(4, 2)), (std::vector<float>{30}));

			// Without corner pieces in set 0 there are none.
			visualizer_->fringeSets[0] = MakeSet(0, false);
			visualizer_->fringeQuads.clear();
			visualizer_->GenerateFringeQuads({0, 0, Width, Height});
			EXPECT_EQ(Pieces(QuadsOf(3, 2)), (std::vector<float>{102}));
		}

		TEST_F(FringeDrawTest, OnlyTheScrolledInStripAndTheChangedTilesAreBuiltAgain)
		{
			// A chequer of air, so every solid tile has pieces.
			for (int32_t y = 0; y < Height; ++y)
				for (int32_t x = 0; x < Width; ++x)
					if ((x + y) % 2 == 0)
						Set(x, y, Rock, false);
			Draw();
			// The view (600, 600) to (1800, 1200) and one tile around it.
			EXPECT_EQ(visualizer_->cachedFringeRect, (iRect{4, 4, 13, 8}));
			ASSERT_FALSE(visualizer_->fringeQuads.empty());

			Mark();
			Draw();
			EXPECT_TRUE(RebuiltTiles().empty());

			LookAt(720.0f, 600.0f);
			Draw();
			EXPECT_EQ(visualizer_->cachedFringeRect, (iRect{5, 4, 13, 8}));
			const std::vector<iVector2> column = RebuiltTiles();
			ASSERT_FALSE(column.empty());
			for (const iVector2& tile : column)
				EXPECT_EQ(tile.x, 17);
			for (const FringeQuad& q : visualizer_->fringeQuads)
				EXPECT_GE(q.x, 5);

			Mark();
			LookAt(720.0f, 720.0f);
			Draw();
			ASSERT_FALSE(RebuiltTiles().empty());
			for (const iVector2& tile : RebuiltTiles())
				EXPECT_EQ(tile.y, 12);

			// A changed tile rebuilds its rectangle grown by one, and the
			// rectangle is reset.
			Mark();
			Set(9, 8, Rock, false);
			Level().dirtyTiles = {9, 8, 1, 1};
			Draw();
			EXPECT_EQ(Level().dirtyTiles.width, 0);
			EXPECT_EQ(Level().dirtyTiles.height, 0);
			const std::vector<iVector2> around = RebuiltTiles();
			ASSERT_FALSE(around.empty());
			for (const iVector2& tile : around)
			{
				EXPECT_GE(tile.x, 8);
				EXPECT_LE(tile.x, 10);
				EXPECT_GE(tile.y, 7);
				EXPECT_LE(tile.y, 9);
			}
			EXPECT_TRUE(QuadsOf(9, 8).empty());
		}

		TEST_F(FringeDrawTest, ShowFringeUpdatesFillsEachGeneratedRectangleForHalfASecond)
		{
			CreateDebugDraw(nullptr, nullptr);
			for (int32_t x = 0; x < Width; x += 2)
				Set(x, 6, Rock, false);
			Draw();
			EXPECT_TRUE(GetDebugDraw().GetRecords(DebugDraw::FillList).empty()) << "switched off";

			VisualizerSwitches::showFringeUpdates = true;
			// A changed tile: its rectangle grown by one, in world units.
			Level().dirtyTiles = {9, 8, 1, 1};
			Draw();
			const std::vector<DebugDraw::ShapePtr> fills = GetDebugDraw().GetRecords(DebugDraw::FillList);
			ASSERT_EQ(fills.size(), 1u);
			const auto& fill = static_cast<const DebugDraw::FillData&>(*fills[0]);
			EXPECT_EQ(fill.rect, (fpRect{960.0f, 840.0f, 360.0f, 360.0f}));
			EXPECT_EQ(fill.colour.ToUInt32(), 0x7F3F007Fu);
			EXPECT_EQ(fill.remainingTime, 0.5f);
			VisualizerSwitches::showFringeUpdates = false;
			DestroyDebugDraw();
		}

		TEST_F(FringeDrawTest, AReloadedSetDropsTheCacheThatPointsIntoIt)
		{
			for (int32_t y = 0; y < Height; ++y)
				for (int32_t x = 0; x < Width; ++x)
					if ((x + y) % 2 == 0)
						Set(x, y, Rock, false);
			Draw();
			ASSERT_FALSE(visualizer_->fringeQuads.empty());
			Mark();
			// Without a texture cache the set comes back empty, freeing the
			// pieces the cached quads point to.
			AssetHandler handler;
			const std::string png = "Tiles/mine_fringe/top_solid_01.png";
			Level().level.layers[0]->tileset->fringes[0]->Reload(handler, ChangedFileSet({const_string_range(png.c_str())}));
			Draw();
			for (const FringeQuad& q : visualizer_->fringeQuads)
				EXPECT_NE(q.quad.vertices[0].z, 99.0f) << q.x << ", " << q.y;
		}

		TEST_F(FringeDrawTest, QuadsGoOutInKeyOrderUntilTheBatchIsFull)
		{
			Set(3, 1, Rock, false);
			LookAt(0.0f, 0.0f);
			const std::vector<CommonBatchQuad> all = Draw();
			ASSERT_EQ(all.size(), visualizer_->fringeQuads.size());
			for (size_t i = 1; i < visualizer_->fringeQuads.size(); ++i)
				EXPECT_LE(visualizer_->fringeQuads[i - 1].key, visualizer_->fringeQuads[i].key);
			const std::vector<CommonBatchQuad> some = Draw(3);
			ASSERT_EQ(some.size(), 3u);
			for (size_t i = 0; i < 3; ++i)
				EXPECT_EQ(some[i].vertices[0].x, visualizer_->fringeQuads[i].quad.vertices[0].x);
		}
	

		// A fringe folder of the test's own, read by the cache's texture handler.
		using FringeFolderTest = test::TextureHandlerFixture;

		TEST_F(FringeFolderTest, ASetLoadsTheNumberedPicturesOfItsFolder)
		{
			WriteRules("<Rule Pattern=\"*\" />");
			WritePng("Tiles/rim/top_solid_01", 40, 20);
			WritePng("Tiles/rim/top_solid_02", 40, 20);
			WritePng("Tiles/rim/top_solid_03", 40, 20);
			WritePng("Tiles/rim/top_solid_05", 40, 20);
			WritePng("Tiles/rim/side_air_01", 20, 40);
			WritePng("Tiles/rim/top_corner_dug_01", 16, 16);
			Mount();
			AssetHandler assets(std::make_unique<TextureHandler>());
			RegisterWorldAssetTypes(assets);
			const std::shared_ptr<FringeSet> set = assets.Get<FringeSet>(InternString("Tiles/rim"));
			ASSERT_TRUE(set);
			EXPECT_EQ(set->GetLoadState(), FringeSet::StateLoaded);
			// 01 to 03, padded to eight; 05 waits for an 04.
			ASSERT_EQ(set->top.lists[0].size(), 8u);
			EXPECT_EQ(set->top.lists[0][0].texture.region.width, 40.0f);
			EXPECT_EQ(set->top.lists[0][3].texture.physical, set->top.lists[0][0].texture.physical);
			EXPECT_EQ(set->right.lists[2].size(), 1u);
			EXPECT_EQ(set->left.lists[2].size(), 1u);
			EXPECT_TRUE(set->right.lists[0].empty());
			// A dug corner stands in for air: the set has corners.
			EXPECT_TRUE(set->hasCorners);
			const CommonBatchVertexFormat* v = set->topLeft.lists[1][0].quad.vertices;
			EXPECT_EQ((fpVector2{v[0].x, v[0].y}), (fpVector2{-8.0f, -8.0f}));
			EXPECT_TRUE(log_.Problems().empty()) << log_.Problems().front();
		}
	}
}
