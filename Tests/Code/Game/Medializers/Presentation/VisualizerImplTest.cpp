#include "Game/Medializers/Presentation/VisualizerImpl.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/Graphics/DrawContext.h"
#include "Common/Thread/Thread.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Game/Core/GameComponents.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/World/Tileset.h"
#include "OpenGL/Graphics/QuadBatch.h"
#include "OpenGL/Graphics/ShaderCache.h"
#include "OpenGL/Graphics/VertexBufferPool.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/GLTestContext.h"
#include "Support/TempFolder.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::Rgba;

		constexpr Rgba Red{255, 0, 0, 255};
		constexpr Rgba Green{0, 255, 0, 255};
		constexpr Rgba Blue{0, 0, 255, 255};
		constexpr Rgba Yellow{255, 255, 0, 255};
		constexpr Rgba Magenta{255, 0, 255, 255};
		// 192 × 108 pixels show the 1920 × 1080 canvas: 12 pixels a tile.
		constexpr int Pixels = 12;

		// Tile ids of the test tileset.
		enum : uint16_t
		{
			Empty = 0,
			RedTile = 1,
			GreenTile = 2,
			WideTile = 3,
			BlueTile = 4,
		};

		Texture Uploaded(int width, int height, const std::vector<Rgba>& pixels)
		{
			TextureSampling sampling;
			sampling.filter = 0;
			return Texture(
				PhysicalTexture::CreateDynamic(TextureFormat::RGBA8, {width, height}, sampling, 0, pixels.data()));
		}

		Texture Plain(const Rgba& colour) { return Uploaded(120, 120, std::vector<Rgba>(120 * 120, colour)); }

		// Yellow on its left half, magenta on its right.
		Texture Wide()
		{
			std::vector<Rgba> pixels;
			for (int y = 0; y < 120; ++y)
				for (int x = 0; x < 240; ++x)
					pixels.push_back(x < 120 ? Yellow : Magenta);
			return Uploaded(240, 120, pixels);
		}

		std::shared_ptr<TilemapLayer> Layer(float depth, int32_t width, int32_t height, uint16_t fill)
		{
			auto layer = std::make_shared<TilemapLayer>();
			layer->depth = depth;
			layer->width = width;
			layer->height = height;
			layer->tileset = std::make_shared<Tileset>();
			layer->tileset->tiles.resize(5);
			layer->cells = std::make_unique<uint16_t[]>(size_t(width) * size_t(height));
			std::fill_n(layer->cells.get(), size_t(width) * size_t(height), fill);
			layer->filler = fill;
			return layer;
		}

		class VisualizerImplTest : public test::SimulatorTestWorld
		{
		protected:
			VisualizerImplTest()
			{
				Thread::Init();
				FileHandler::Initialize(VEK_BUNDLE_DIR, save_.String());
				VertexBufferPool::Shutdown();
				VertexBufferPool::Init();
				context_.Bind();
				// Its default effect reads its shaders from the bundle just mounted.
				batch_ = std::make_unique<QuadBatch>(8192);

				// A far layer of blue, the level's own layer of red with a
				// green tile, a wide tile over two, an empty tile and a dug one.
				LevelTilemap& map = Level().level;
				map.layers = {Layer(300.0f, 40, 30, BlueTile), Layer(0.0f, 16, 9, RedTile)};
				map.foregroundIndex = 1;
				TilemapLayer& front = *map.layers[1];
				front.filler = RedTile;
				front.cells[1] = GreenTile;
				front.cells[3] = WideTile;
				front.cells[4] = WideTile;
				front.cells[5] = Empty;
				Level().tileFlags.Resize({16, 9});
				Level().tileFlags.Fill(0x01);
				Level().tileFlags.ClearBits({6, 0}, 0x01);

				components_ = std::make_shared<GameComponents>(
					game_.system, DefinitionTable<MenuDefinition>::Instance().GetDefault(), World(), Collection());
				visualizer_ = std::make_unique<VisualizerImpl>(components_);
				// The level's tileset, sliced from pictures of known colours.
				const std::vector<std::pair<std::string, Texture>> tiles = {{"", Texture()}, {"red", Plain(Red)},
					{"green", Plain(Green)}, {"wide", Wide()}, {"blue", Plain(Blue)}};
				for (const auto& record : visualizer_->layers)
				{
					record->visual->entries.clear();
					record->visual->pieces.clear();
					for (const auto& [name, texture] : tiles)
						SliceTileTexture(*record->visual, name, texture);
				}
				visualizer_->EnterLevel();
				Look({0.0f, 0.0f});
			}

			~VisualizerImplTest() override
			{
				visualizer_.reset();
				batch_.reset();
				VertexBufferPool::Shutdown();
				glUseProgram(0);
				ShaderCache::Purge();
			}

			// The camera's view with its top-left corner there, at zoom 1.
			void Look(const fpVector2& corner)
			{
				LevelState::CameraView view;
				view.origin = corner;
				view.size = {1920.0f, 1080.0f};
				view.fieldOfView = Level().camera.fieldOfView;
				Level().cameraViews.previousView = view;
				Level().cameraViews.currentView = view;
			}

			void Frame()
			{
				context_.Clear({0, 0, 0, 255});
				visualizer_->Prepare(0.0f, 1.0f);
				DrawContext frame;
				frame.viewIndex = 0;
				frame.quadBatch = batch_.get();
				Viewport viewport;
				viewport.fillRect = {0.0f, 0.0f, 1920.0f, 1080.0f};
				viewport.marginRect = viewport.fillRect;
				viewport.virtualSize = {1920.0f, 1080.0f};
				frame.viewport = viewport;
				visualizer_->Draw(frame);
			}

			Rgba TileColour(int x, int y) const
			{
				return context_.ReadPixel(x * Pixels + Pixels / 2, y * Pixels + Pixels / 2);
			}

			test::GLTestContext context_{192, 108};
			test::TempFolder save_;
			std::unique_ptr<QuadBatch> batch_;
			std::shared_ptr<GameComponents> components_;
			std::unique_ptr<VisualizerImpl> visualizer_;
		};

		TEST_F(VisualizerImplTest, TilesShowAtTheirPlacesWithHolesOntoTheLayerBehind)
		{
			Frame();
			struct Case
			{
				int x, y;
				Rgba colour;
			};
			const Case cases[] = {
				{0, 0, Red},
				{1, 0, Green},
				{2, 0, Red},
				// The wide texture alternates its halves across the map.
				{3, 0, Magenta},
				{4, 0, Yellow},
				// An empty tile and a dug one show the far layer.
				{5, 0, Blue},
				{6, 0, Blue},
				{15, 8, Red},
			};
			for (const Case& c : cases)
				EXPECT_TRUE(test::PixelNear(TileColour(c.x, c.y), c.colour, 2)) << c.x << "," << c.y;
		}

		TEST_F(VisualizerImplTest, MovingTheCameraATileMovesThePictureTwelvePixels)
		{
			Look({120.0f, 0.0f});
			Frame();
			EXPECT_TRUE(test::PixelNear(TileColour(0, 0), Green, 2));
			EXPECT_TRUE(test::PixelNear(TileColour(2, 0), Magenta, 2));
		}

		TEST_F(VisualizerImplTest, DeepestLayerAtZoomOneFitsTheFrameBatch)
		{
			visualizer_->Prepare(0.0f, 1.0f);
			const iRect tiles = visualizer_->GetVisibleTileRect(*Level().level.layers[0], 0, 1000);
			EXPECT_LE(int64_t{tiles.width} * tiles.height, 8192);
			EXPECT_GT(tiles.width, 16);
		}

		TEST_F(VisualizerImplTest, PrepareInterpolatesTheCameraAndSurvivesAFlatView)
		{
			LevelState::CameraViews& views = Level().cameraViews;
			views.previousView = {{0.0f, 0.0f}, {1920.0f, 1080.0f}, 0.5f};
			views.currentView = {{120.0f, 60.0f}, {1920.0f, 1080.0f}, 0.7f};
			visualizer_->Prepare(0.0f, 0.0f);
			EXPECT_EQ(visualizer_->view.x, 0.0f);
			EXPECT_EQ(visualizer_->view.y, 0.0f);
			EXPECT_FLOAT_EQ(visualizer_->view.tanHalfFovY, std::tan(0.25f));
			visualizer_->Prepare(0.0f, 0.5f);
			EXPECT_FLOAT_EQ(visualizer_->view.x, 60.0f);
			EXPECT_FLOAT_EQ(visualizer_->view.eyeDistance, 540.0f / std::tan(0.3f));

			views.currentView.size.y = 0.0f;
			views.previousView.size.y = 0.0f;
			visualizer_->Prepare(0.0f, 1.0f);
			EXPECT_EQ(visualizer_->view.tanHalfFovX, 0.0f);
			Frame();
		}
	}
}
