/*
 * Checks the minimap widget from tile flags to screen pixels. Update moves the view and reads the
 * static blocking rectangles. RepaintPixels repaints the pixel buffer where the level's dirty
 * rectangle or a detector change calls for it, then clears the rectangle. Draw does that
 * repainting itself and uploads the result, so a tile change needs no Update to show. The first
 * group of tests reads the pixel buffer, and the drawing group reads back a 64 x 64 GL target.
 */
#include "Code/Game/Hud/HudFixture.h"

#include "Common/Graphics/DrawContext.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Game/State/Persistent.h"
#include "OpenGL/Graphics/QuadBatch.h"
#include "OpenGL/Graphics/ViewProjection.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vek
{
	namespace
	{
		bool Same(Color32 a, Color32 b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

		class MiniMapRendererTest : public test::HudFixture
		{
		protected:
			Color32 Open() const { return level_.minimapOpenColor.ToRGBA8(); }
			Color32 Fow() const { return level_.minimapFOWColor.ToRGBA8(); }
			Color32 Bedrock() const { return level_.minimapBedrockColor.ToRGBA8(); }
			Color32 Resource() const { return level_.minimapResourceColor.ToRGBA8(); }

			// Uses the grid's present width, so the map must have been painted since the last
			// resize; before any painting GetPixels can be null.
			Color32 Pixel(const MiniMapRenderer& map, int x, int y)
			{
				return map.GetPixels()[y * Level().tileFlags.GetWidth() + x];
			}
		};

		TEST_F(MiniMapRendererTest, OversizedLevelsWarnAndStillGetTheirTexture)
		{
			struct Case
			{
				int32_t w;
				int32_t h;
				bool warns;
			};
			for (const Case& c : {Case{300, 300, true}, Case{512, 100, false}, Case{513, 10, true}})
			{
				// Resized before the widget is made, so each row's widget and texture belong to
				// this size.
				Level().tileFlags.Resize({c.w, c.h});
				log_.Sink().Clear();
				const auto map = MakeMap();
				map->InitializeMinimapTexture();
				const std::string warning = "World is too large: " + std::to_string(c.w) + ";" + std::to_string(c.h) +
											", can not be over 256 in both directions or 512 in any direction.";
				EXPECT_EQ(log_.Contains(warning), c.warns) << c.w << "x" << c.h;
				// Exceeding the limits only warns: the texture is still made at the full size. The
				// assertion stops the test before the next line would follow a null pointer.
				ASSERT_TRUE(map->GetTexture()) << c.w << "x" << c.h;
				EXPECT_EQ(map->GetTexture()->pixelSize, (iVector2{c.w, c.h}));
			}
		}

		TEST_F(MiniMapRendererTest, MissingTileSizeLeavesTheWidgetInert)
		{
			std::filesystem::remove(root_.Path() / "Bundle/Textures/Minimap/tile_size.png");
			FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save");
			// Made after the picture is removed and the bundle opened again, since the widget
			// takes its tile scale from that picture. Without it the scale stays 0 and neither
			// Update nor RepaintPixels does any work.
			const auto map = MakeMap();
			EXPECT_TRUE(log_.Contains("Missing tile_size texture, minimap won't work"));
			EXPECT_EQ(map->GetTileScale(), 0.0f);
			UpdateContext tick = Tick();
			Level().dirtyTilesSecond = {1, 1, 2, 2};
			map->Update(tick);
			EXPECT_FALSE(map->RepaintPixels());
			EXPECT_EQ(map->GetPixels(), nullptr);
			EXPECT_EQ(Level().dirtyTilesSecond, (iRect{1, 1, 2, 2})) << "nobody repainted it";
		}

		TEST_F(MiniMapRendererTest, ATextureThatCannotBeMadeLeavesTheWidgetInert)
		{
			// A level without tiles has nothing to make a texture of.
			Level().tileFlags.Resize({0, 0});
			const auto map = MakeMap();
			map->InitializeMinimapTexture();
			EXPECT_EQ(map->GetTexture(), nullptr);
			EXPECT_TRUE(log_.Contains("Minimap texture could not be made"));
			log_.Sink().Clear();
			map->InitializeMinimapTexture();
			EXPECT_EQ(map->GetTexture(), nullptr);
		}

		TEST_F(MiniMapRendererTest, OnlyTheChangedRectangleIsRepaintedAndThenCleared)
		{
			ByteGrid& grid = Level().tileFlags;
			grid.Fill(0x02);
			grid.GetCells()[0] = 0x04;
			const auto map = MakeMap();
			EXPECT_EQ(map->GetTileScale(), float(TileScale));
			// Much smaller than the grid, to show that the first paint ignores the rectangle's
			// bounds and still uses it up.
			Level().dirtyTilesSecond = {3, 3, 1, 1};
			ASSERT_TRUE(map->RepaintPixels());
			EXPECT_TRUE(Level().dirtyTilesSecond.width == 0 && Level().dirtyTilesSecond.height == 0)
				<< "the first paint covers the grid and clears the rectangle";
			EXPECT_TRUE(Same(Pixel(*map, 0, 0), Bedrock()));
			EXPECT_TRUE(Same(Pixel(*map, 5, 5), Open()));

			// Tiles change; only those inside the rectangle (cut to the grid) show it.
			grid.Fill(0x03);
			// Reaches over the corner of the 16 x 8 grid; cut to it, columns 14 and 15 of rows 6
			// and 7 remain. The flags changed everywhere, so a pixel outside keeping its old
			// colour shows that it was not repainted.
			Level().dirtyTilesSecond = {14, 6, 5, 5};
			ASSERT_TRUE(map->RepaintPixels());
			EXPECT_TRUE(Same(Pixel(*map, 15, 7), Fow()));
			EXPECT_TRUE(Same(Pixel(*map, 14, 6), Fow()));
			EXPECT_TRUE(Same(Pixel(*map, 13, 7), Open())) << "outside the rectangle";
			EXPECT_TRUE(Same(Pixel(*map, 5, 5), Open()));
			EXPECT_EQ(Level().dirtyTilesSecond.width, 0);
			EXPECT_FALSE(map->RepaintPixels()) << "nothing changed since";

			// The detector switch repaints the whole grid at the next draw.
			grid.Fill(0x80 | 0x02);
			// No dirty rectangle is set here, so the repaint below comes from the change of the
			// detector alone.
			game_.persistent->upgrades.SetTier(InternString("minimap.mineral_detector"), 1, true);
			ASSERT_TRUE(map->RepaintPixels());
			EXPECT_TRUE(Same(Pixel(*map, 0, 0), Resource()));
			EXPECT_TRUE(Same(Pixel(*map, 15, 7), Resource()));
			game_.persistent->upgrades.SetTier(InternString("minimap.mineral_detector"), 0, true);
			ASSERT_TRUE(map->RepaintPixels());
			EXPECT_TRUE(Same(Pixel(*map, 9, 4), Open())) << "without it the other rules decide";
		}

		TEST_F(MiniMapRendererTest, StaticBlockingRectanglesStayFoggedAndAreReadOnce)
		{
			Level().tileFlags.Fill(0x02);
			Level().staticBlockRects = {{240.0f, 120.0f, 240.0f, 120.0f}};
			const auto map = MakeMap();
			UpdateContext tick = Tick();
			map->Update(tick);
			EXPECT_EQ(map->GetStaticBlockTiles().size(), 2u);
			// Added after the set has been filled, so its tile never joins the two tiles (2, 1)
			// and (3, 1) from the first rectangle.
			Level().staticBlockRects.push_back({0.0f, 0.0f, 120.0f, 120.0f});
			map->Update(tick);
			EXPECT_EQ(map->GetStaticBlockTiles().size(), 2u) << "filled once, in the first update that finds any";
			ASSERT_TRUE(map->RepaintPixels());
			EXPECT_TRUE(Same(Pixel(*map, 2, 1), Fow()));
			EXPECT_TRUE(Same(Pixel(*map, 3, 1), Fow()));
			EXPECT_TRUE(Same(Pixel(*map, 4, 1), Open()));
		}

		TEST_F(MiniMapRendererTest, TheViewFollowsTheFocusUnlessFrozen)
		{
			Level().tileFlags.Resize({100, 100});
			const auto map = MakeMap({0.0f, 0.0f, 40.0f, 20.0f});
			UpdateContext tick = Tick();
			// Far enough from the edges of the 12000-unit level for the clamp to stay out of it:
			// the corner is 3000 - 600 = 2400 and 2000 - 300 = 1700.
			Level().viewFocus = {3000.0f, 2000.0f};
			map->Update(tick);
			// 40 x 20 pixels at 4 a tile: 10 x 5 tiles, 1200 x 600 world units.
			EXPECT_EQ(map->GetView().viewRect, (fpRect{2400.0f, 1700.0f, 1200.0f, 600.0f}));
			// While the count is not zero, Update leaves the view where it was; back at zero, the
			// next Update takes up the new focus at once, 5000 - 600 = 4400.
			Level().freezeCount = 1;
			Level().viewFocus = {5000.0f, 5000.0f};
			map->Update(tick);
			EXPECT_EQ(map->GetView().viewRect.x, 2400.0f) << "frozen";
			Level().freezeCount = 0;
			map->Update(tick);
			EXPECT_EQ(map->GetView().viewRect.x, 4400.0f);
		}

		// The map drawn into the GL target: the quad batch over the target's
		// pixels, the widget's rectangle clipped through the scissor hook.
		class MiniMapDrawingTest : public MiniMapRendererTest
		{
		protected:
			// The viewport matches the 64 x 64 target at a scale of 1, so widget coordinates and
			// target pixels are the same and the tests can work out where a tile lands.
			MiniMapDrawingTest() : batch_(256)
			{
				viewport_.windowWidth = viewport_.pixelWidth = 64;
				viewport_.windowHeight = viewport_.pixelHeight = 64;
				viewport_.fillRect = viewport_.marginRect = {0.0f, 0.0f, 64.0f, 64.0f};
				viewport_.marginScale = viewport_.fillScale = 1.0f;
				ViewProjection::Orthographic(batch_.view, viewport_.fillRect, fpMatrix4::Identity(), -1024.0f, 1024.0f,
					true);
			}

			// Draws one frame over a dark grey that none of the map's colours comes near, so a
			// pixel the map left alone can be told apart.
			void DrawFrame(MiniMapRenderer& map)
			{
				gl_.Clear({10, 10, 10, 255});
				DrawContext context;
				context.quadBatch = &batch_;
				context.viewport = viewport_;
				// The widget asks for its clip rectangle through this hook; the fixture turns the
				// top-down rectangle into GL's bottom-up one.
				context.scissor = [this](const Viewport&, const std::optional<fpRect>& rect) { Scissor(rect); };
				batch_.Begin();
				map.Draw(context);
				batch_.End();
				// GL's scissor also limits clearing, so one left on would keep the next frame's
				// clear inside the widget.
				glDisable(GL_SCISSOR_TEST);
			}

			Viewport viewport_;
			QuadBatch batch_;
		};

		TEST_F(MiniMapDrawingTest, OpenAndBedrockTilesShowAtTheirPixelsInsideTheWidget)
		{
			// 16 x 8 tiles; the left half open, the right half bedrock.
			ByteGrid& grid = Level().tileFlags;
			for (int y = 0; y < 8; ++y)
				for (int x = 0; x < 16; ++x)
					grid.GetCells()[y * 16 + x] = x < 8 ? 0x02 : 0x04;
			level_.minimapDisableFOW = true;
			// A widget of 40 x 24 pixels at (8, 8) shows 10 x 6 tiles; the view's
			// corner on tile (3, 1).
			const auto map = MakeMap({8.0f, 8.0f, 40.0f, 24.0f});
			Level().viewFocus = {360.0f + 600.0f, 120.0f + 360.0f};
			UpdateContext tick = Tick();
			map->Update(tick);
			// The pixel positions below are worked out from this corner, so the test stops here if
			// it is off.
			ASSERT_EQ(map->GetView().origin, (fpVector2{360.0f, 120.0f}));
			DrawFrame(*map);
			ASSERT_EQ(test::GLTestContext::TakeError(), 0u);
			// Tile (4, 2) lies at widget pixel (4, 4): screen (12, 12) to (16, 16).
			EXPECT_TRUE(test::PixelNear(gl_.ReadPixel(13, 13), {0, 255, 0, 255}, 2));
			// Tile (9, 2) is bedrock, at screen (8 + 6 * 4, 12).
			EXPECT_TRUE(test::PixelNear(gl_.ReadPixel(8 + 6 * 4 + 1, 13), {255, 0, 0, 255}, 2));
			// Outside the widget nothing is drawn, though the texture reaches there.
			EXPECT_TRUE(test::PixelNear(gl_.ReadPixel(4, 13), {10, 10, 10, 255}, 2));
			// The widget ends at x = 48 and y = 32, so this point lies to its right and the next
			// one below it.
			EXPECT_TRUE(test::PixelNear(gl_.ReadPixel(50, 13), {10, 10, 10, 255}, 2));
			EXPECT_TRUE(test::PixelNear(gl_.ReadPixel(20, 40), {10, 10, 10, 255}, 2));
		}

		TEST_F(MiniMapDrawingTest, ChangedTilesAreUploadedAtTheNextDraw)
		{
			Level().tileFlags.Fill(0x02);
			level_.minimapDisableFOW = true;
			// 64 x 32 pixels show all 16 x 8 tiles, and with the focus in the middle of the level
			// the view starts at (0, 0); pixel (2, 2) is thus inside tile (0, 0).
			const auto map = MakeMap({0.0f, 0.0f, 64.0f, 32.0f});
			Level().viewFocus = {960.0f, 480.0f};
			UpdateContext tick = Tick();
			map->Update(tick);
			DrawFrame(*map);
			EXPECT_TRUE(test::PixelNear(gl_.ReadPixel(2, 2), {0, 255, 0, 255}, 2));
			Level().tileFlags.GetCells()[0] = 0x40;
			Level().dirtyTilesSecond = {0, 0, 1, 1};
			// No Update comes between the change and this frame, so the repaint and the upload
			// both happen in Draw.
			DrawFrame(*map);
			EXPECT_TRUE(test::PixelNear(gl_.ReadPixel(2, 2), {255, 0, 0, 255}, 2));
			EXPECT_EQ(Level().dirtyTilesSecond.width, 0);
		}

		TEST_F(MiniMapDrawingTest, TheFogPathDrawsWithTheMapFogsMask)
		{
			// Open and already seen, with the fog left on, which sends the drawing through the fog
			// mask.
			Level().tileFlags.Fill(0x02 | 0x10);
			const auto map = MakeMap({0.0f, 0.0f, 64.0f, 32.0f});
			Level().viewFocus = {960.0f, 480.0f};
			UpdateContext tick = Tick();
			map->Update(tick);
			DrawFrame(*map);
			DrawFrame(*map);
			EXPECT_EQ(test::GLTestContext::TakeError(), 0u);
			// The log was emptied at the end of the fixture's constructor, so a problem found here
			// comes from making, updating or drawing this map.
			EXPECT_TRUE(log_.Problems().empty()) << ::testing::PrintToString(log_.Problems());
		}
	}
}
