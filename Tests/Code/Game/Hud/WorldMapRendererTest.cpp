#include "Code/Game/Hud/HudFixture.h"
#include "Code/Game/Hud/WorldMapFixture.h"

#include "Common/Graphics/DrawContext.h"
#include "Game/Definitions/PointerDefinition.h"
#include "Game/Hud/WorldMapModel.h"
#include "Game/Hud/WorldMapRenderer.h"
#include "OpenGL/Graphics/QuadBatch.h"
#include "OpenGL/Graphics/ViewProjection.h"

#include <gtest/gtest.h>

#include <optional>

namespace vek::test
{
	namespace
	{
		const Rgba Backdrop{0, 0, 255, 255};
		const Rgba Picture{255, 0, 0, 255};
		const Rgba Cleared{10, 10, 10, 255};

		// The world map of the model tests drawn into the 64 × 64 target at
		// scale 0.5 (4 pixels a tile): a blue backdrop, red level pictures for
		// tg_plain and tg_twin (none for tg_hidden), white teleporters and a
		// green player icon. The camera puts tg_plain's corner (12, 8) at the
		// widget's corner.
		class WorldMapRendererTest : public HudFixture
		{
		protected:
			static void SetUpTestSuite()
			{
				HudFixture::SetUpTestSuite();
				LoadWorldMapTables();
			}

			WorldMapRendererTest() : batch_(256)
			{
				viewport_.windowWidth = viewport_.pixelWidth = 64;
				viewport_.windowHeight = viewport_.pixelHeight = 64;
				viewport_.fillRect = viewport_.marginRect = {0.0f, 0.0f, 64.0f, 64.0f};
				viewport_.marginScale = viewport_.fillScale = 1.0f;
				ViewProjection::Orthographic(batch_.view, viewport_.fillRect, fpMatrix4::Identity(), -1024.0f, 1024.0f,
					true);
				Level().levelGraph = ReadLevelGraph(WorldMapGraph);
				Level().tileFlags.Resize({20, 10});
				World().persistent->level = InternString("tg_plain");
				WriteColour("Textures/WorldMap/backdrop", 4, 4, Backdrop);
				WriteColour("Textures/WorldMap/tube", 4, 4, {255, 255, 255, 255});
				WriteColour("Textures/WorldMap/player", 2, 2, {0, 255, 0, 255});
				WriteColour("Worldmap/tg_plain", 20, 10, Picture);
				WriteColour("Worldmap/tg_twin", 10, 10, Picture);
				// The bundle is listed when the file handler starts: again, with
				// the pictures.
				FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			}

			~WorldMapRendererTest() override { WorldMapRenderer::disableWorldMapFOW = false; }

			void WriteColour(const std::string& name, int width, int height, Rgba colour)
			{
				std::vector<std::uint8_t> pixels;
				for (int i = 0; i < width * height; ++i)
					pixels.insert(pixels.end(), {colour.r, colour.g, colour.b, colour.a});
				root_.Write("Bundle/" + name + ".png",
					EncodePng(PngImage::FromBytes(uint32_t(width), uint32_t(height), PngColor::RGBA, pixels)));
			}

			std::shared_ptr<WorldMapRenderer> MakeMap()
			{
				model_ = std::make_shared<WorldMapModel>(*components_, 0.5f);
				auto map = std::make_shared<WorldMapRenderer>(*components_, nullptr, MenuProperties(), SpriteRef());
				map->PlaceAtAbsoluteRect({0.0f, 0.0f, 64.0f, 64.0f});
				map->SetModel(model_);
				map->SetCameraPosition({12.0f + 32.0f, 8.0f + 32.0f});
				UpdateContext tick = Tick();
				map->Update(tick);
				return map;
			}

			void DrawFrame(WorldMapRenderer& map)
			{
				gl_.Clear(Cleared);
				scissorCalls_.clear();
				DrawContext context;
				context.quadBatch = &batch_;
				context.viewport = viewport_;
				context.scissor = [this](const Viewport&, const std::optional<fpRect>& rect) {
					scissorCalls_.push_back(rect);
					Scissor(rect);
				};
				batch_.Begin();
				map.Draw(context);
				batch_.End();
				glDisable(GL_SCISSOR_TEST);
			}

			Viewport viewport_;
			QuadBatch batch_;
			std::shared_ptr<WorldMapModel> model_;
			std::vector<std::optional<fpRect>> scissorCalls_;
		};

		TEST_F(WorldMapRendererTest, WithoutTheFogEveryLoadedPictureIsDrawnWhole)
		{
			WorldMapRenderer::disableWorldMapFOW = true;
			const auto map = MakeMap();
			DrawFrame(*map);
			ASSERT_EQ(GLTestContext::TakeError(), 0u);
			EXPECT_EQ(map->GetDrawOffset(), (fpVector2{-12.0f, -8.0f}));
			// tg_plain covers (0, 0) to (80, 40) of the screen, the backdrop the rest.
			EXPECT_TRUE(PixelNear(gl_.ReadPixel(1, 1), Picture, 2));
			EXPECT_TRUE(PixelNear(gl_.ReadPixel(62, 38), Picture, 2));
			EXPECT_TRUE(PixelNear(gl_.ReadPixel(30, 50), Backdrop, 2));
			// The scissor is on for the map and off after it.
			ASSERT_FALSE(scissorCalls_.empty());
			EXPECT_TRUE(scissorCalls_.front().has_value());
			EXPECT_FALSE(scissorCalls_.back().has_value());
		}

		TEST_F(WorldMapRendererTest, WithTheFogALevelWithoutAFogTextureIsLeftOut)
		{
			World().persistent->level = InternString("tg_hidden");
			const auto map = MakeMap();
			// tg_twin at (120, 8): moved into the widget's corner.
			map->SetCameraPosition({120.0f + 32.0f, 8.0f + 32.0f});
			map->ResetCamera();
			DrawFrame(*map);
			EXPECT_TRUE(PixelNear(gl_.ReadPixel(5, 5), Backdrop, 2));

			WorldMapRenderer::disableWorldMapFOW = true;
			DrawFrame(*map);
			EXPECT_TRUE(PixelNear(gl_.ReadPixel(5, 5), Picture, 2));
		}

		TEST_F(WorldMapRendererTest, TheCurrentTeleporterIsHalfSeenAndLockedOnesAreNotDrawn)
		{
			WorldMapRenderer::disableWorldMapFOW = true;
			// tp_plain at (360, 360) of tg_plain: (12, 12) on the screen, its
			// 4-pixel icon centred there (the tube's origin is its middle).
			World().persistent->teleporters = {};
			auto map = MakeMap();
			DrawFrame(*map);
			EXPECT_TRUE(PixelNear(gl_.ReadPixel(12, 12), Picture, 2));

			World().persistent->teleporters = {"tp_plain"};
			DrawFrame(*map);
			EXPECT_TRUE(PixelNear(gl_.ReadPixel(12, 12), {255, 255, 255, 255}, 2));

			// The one the player stands at: white at 150 premultiplied over red,
			// hovered or not.
			model_->SetMode(1);
			model_->SetCurrentTeleporter(InternString("tp_plain"));
			model_->SelectTeleporter(InternString("tp_plain"));
			DrawFrame(*map);
			const Rgba current = gl_.ReadPixel(12, 12);
			EXPECT_TRUE(PixelNear(current, {255, 150, 150, 255}, 3)) << int(current.r) << " " << int(current.g);
			// The hover look (1.5 times as big, hanging from its foot) would
			// reach up to y 6: still the picture there.
			EXPECT_TRUE(PixelNear(gl_.ReadPixel(12, 8), Picture, 2));
			// Hovered on the normal map it takes the hover look.
			model_->SetMode(0);
			DrawFrame(*map);
			EXPECT_TRUE(PixelNear(gl_.ReadPixel(12, 8), {255, 255, 255, 255}, 2));
		}

		TEST_F(WorldMapRendererTest, AnUnknownPlayerLeavesOnlyTheBackdropAndTheIcon)
		{
			WorldMapRenderer::disableWorldMapFOW = true;
			World().persistent->teleporters = {"tp_plain"};
			World().persistent->level = InternString("tg_saving");
			const auto map = MakeMap();
			model_->UpdatePlayerPosition();
			ASSERT_FALSE(model_->IsPlayerKnown());
			DrawFrame(*map);
			EXPECT_TRUE(PixelNear(gl_.ReadPixel(1, 1), Backdrop, 2));
			EXPECT_TRUE(PixelNear(gl_.ReadPixel(12, 12), Backdrop, 2));
		}

		TEST_F(WorldMapRendererTest, WithoutAModelOnlyTheWidgetIsDrawn)
		{
			auto map = std::make_shared<WorldMapRenderer>(*components_, nullptr, MenuProperties(), SpriteRef());
			map->PlaceAtAbsoluteRect({0.0f, 0.0f, 64.0f, 64.0f});
			DrawFrame(*map);
			EXPECT_TRUE(PixelNear(gl_.ReadPixel(30, 30), Cleared, 2));
			EXPECT_TRUE(scissorCalls_.empty());
		}

		TEST_F(WorldMapRendererTest, EachUpdateRunsThePointersWorldMapSetAlone)
		{
			const auto map = MakeMap();
			const mapped_const_string_ref worldmap = InternString("worldmap");
			const mapped_const_string_ref minimap = InternString("default");
			PointerDefinition definition;
			definition.scaleDownSpeed = 2.0f;
			auto pointer = std::make_shared<LevelState::Pointer>();
			pointer->definition = &definition;
			pointer->sets[worldmap].scale = 3.0f;
			pointer->sets[minimap].scale = 3.0f;
			Level().hudPointers[{InternString("wm_test"), 1}] = pointer;
			// One whose map set waits to show, and one with no map set at all.
			auto waiting = std::make_shared<LevelState::Pointer>(*pointer);
			waiting->sets[worldmap].hideTime = 0.5f;
			Level().hudPointers[{InternString("wm_test"), 2}] = waiting;
			auto other = std::make_shared<LevelState::Pointer>(*pointer);
			other->sets.erase(worldmap);
			Level().hudPointers[{InternString("wm_test"), 3}] = other;

			UpdateContext tick = Tick(0.25f);
			map->Update(tick);
			EXPECT_FLOAT_EQ(pointer->sets[worldmap].scale, 2.5f);
			EXPECT_FLOAT_EQ(pointer->sets[worldmap].scaleX, 2.5f);
			EXPECT_FLOAT_EQ(pointer->sets[minimap].scale, 3.0f);
			EXPECT_FLOAT_EQ(waiting->sets[worldmap].hideTime, 0.25f);
			EXPECT_FLOAT_EQ(waiting->sets[worldmap].scale, 3.0f);
			EXPECT_FLOAT_EQ(other->sets[minimap].scale, 3.0f);
			map->Update(tick);
			EXPECT_FLOAT_EQ(pointer->sets[worldmap].scale, 2.0f);
			EXPECT_TRUE(waiting->sets[worldmap].appeared);
			EXPECT_FLOAT_EQ(waiting->sets[worldmap].scale, 2.5f);
			Level().hudPointers.clear();
		}

		TEST_F(WorldMapRendererTest, PointerRevealsGoToTheFogAsTruncatedTilesOfTheirLevel)
		{
			const auto map = MakeMap();
			PointerDefinition definition;
			definition.pointerSets[InternString("worldmap")] = {};
			auto pointer = std::make_shared<LevelState::Pointer>();
			pointer->definition = &definition;
			pointer->worldMapLevel = InternString("tg_plain");
			pointer->worldMapEntity = InternString("pa_spot");
			Level().hudPointers[{InternString("wm_test"), 1}] = pointer;
			// A second pointer onto the whole of tg_twin, and one hidden.
			auto whole = std::make_shared<LevelState::Pointer>(*pointer);
			whole->worldMapLevel = InternString("tg_twin");
			whole->worldMapEntity = {};
			whole->worldMapFallbackToLevel = true;
			Level().hudPointers[{InternString("wm_test"), 2}] = whole;
			auto hidden = std::make_shared<LevelState::Pointer>(*pointer);
			hidden->hidden = true;
			hidden->worldMapLevel = InternString("tg_hidden");
			hidden->worldMapFallbackToLevel = true;
			Level().hudPointers[{InternString("wm_test"), 3}] = hidden;

			FowSimulator& fow = Collection().GetFowSimulator();
			fow.SetLevelMapDirty(InternString("tg_plain"), false);
			map->ApplyPointerReveals(*model_);
			// pa_spot (480, 240) is (16, 8) into tg_plain, 5 pixels lifted: (16, 3),
			// tile (4, 0).
			EXPECT_EQ(fow.GetMapPoints(InternString("tg_plain")), (std::vector<iVector2>{{4, 0}}));
			EXPECT_TRUE(fow.IsLevelMapDirty(InternString("tg_plain")));
			// The centre of tg_twin's 40 × 40 pixels: tile (5, 5).
			EXPECT_EQ(fow.GetMapPoints(InternString("tg_twin")), (std::vector<iVector2>{{5, 5}}));
			EXPECT_TRUE(fow.GetMapPoints(InternString("tg_hidden")).empty());
			Level().hudPointers.clear();
		}
	}
}
