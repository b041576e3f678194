/*
 * Checks the quads that VisualizerImpl emits for backdrop layers and for combined regions: tiled,
 * conveyor and liquid. The fixture writes the view directly into the visualizer, draws one layer
 * or one region into a recording batch and hands back the recorded quads, so that the tests can
 * compare positions, texture coordinates and colours with numbers worked out by hand. A view must
 * be set before the draw that depends on it, because drawing reads whatever view the last LookAt
 * left. Throughout, a tile is 120 units wide and high, vertex 0 carries the u0 v0 corner and
 * vertex 3 the u1 v1 corner.
 */
#include "Game/Medializers/Presentation/VisualizerImpl.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Game/Core/GameComponents.h"
#include "Game/Definitions/CombineComponentDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/LiquidComponentDefinition.h"
#include "Game/Definitions/LiquidDefinition.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/Entities/LiquidComponent.h"
#include "Game/World/Tileset.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"
#include "Support/RecordingTextureBatch.h"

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
		using Mode = CombineComponentDefinition::RenderingModeType;
		using Record = std::pair<int32_t, std::shared_ptr<const IDefinition>>;

		// A level of 20 × 10 tiles (2400 × 1200 units) seen through a view of
		// aspect 2 whose eye is as far in front as the view is high: at depth d
		// the view widens by d on each side and by d / 2 above and below.
		class RegionDrawTest : public test::SimulatorTestWorld
		{
		protected:
			// The level is filled in before the visualizer is built, since construction already
			// loads the backdrops of the level's environments. LookAt comes last because it writes
			// into the finished visualizer.
			RegionDrawTest()
			{
				auto layer = std::make_shared<TilemapLayer>();
				layer->width = 20;
				layer->height = 10;
				layer->tileset = std::make_shared<Tileset>();
				// One cell for each of the 20 × 10 tiles, all zero because make_unique
				// value-initialises arrays. The count must follow width and height, as must the
				// size given to tileFlags.
				layer->cells = std::make_unique<uint16_t[]>(200);
				Level().level.layers = {layer};
				Level().level.foregroundIndex = 0;
				Level().tileFlags.Resize({20, 10});
				Level().currentLevel = &level_;
				// With no environments the fixture's own visualizer loads no backdrop layers;
				// tests pass theirs to DrawBackdrop instead.
				level_.environments.clear();
				components_ = std::make_shared<GameComponents>(
					game_.system, DefinitionTable<MenuDefinition>::Instance().GetDefault(), World(), Collection());
				visualizer_ = std::make_unique<VisualizerImpl>(
					components_, VisualizerImpl::LightBufferSource{}, [](const_string_range) { return Texture(); });
				LookAt(600.0f, 300.0f);
			}

			// Sets the view's left top corner, not its centre. Nothing clamps it to the level, so
			// tests can look from places such as x = -3000. The fixed tangent of 1 equals width /
			// 2 over eyeDistance only while the view is twice as wide as it is high, as in the
			// backdrop tests: 600 / 600.
			void LookAt(float x, float y, float width = 1200.0f, float height = 600.0f)
			{
				FrameView& view = visualizer_->view;
				view.x = x;
				view.y = y;
				view.width = width;
				view.height = height;
				// A vertical field of view whose half-angle's tangent is 1 / 2.
				view.eyeDistance = height;
				view.tanHalfFovX = 1.0f;
				view.tanHalfFovY = 0.5f;
				view.parallaxX = 1.0f;
				view.parallaxY = 0.5f;
			}

			// The size is that of the whole physical texture, the region the part of it in use.
			// The repeat flag sets both axes and decides whether a backdrop may show texels beyond
			// the picture's edges or has to be cut there.
			static Texture Picture(fpVector2 size, fpRect region, bool repeat = true)
			{
				std::shared_ptr<PhysicalTexture> physical = test::MakeTestPhysicalTexture(3, size);
				physical->sampling.repeatU = repeat ? 1 : 0;
				physical->sampling.repeatV = repeat ? 1 : 0;
				return Texture(physical, region, "picture");
			}

			// The layer holds only a pointer to the backdrop, so the argument has to live until
			// this call ends; a temporary in the caller's expression does. The quads are returned
			// by value and survive the next reset of the shared batch.
			std::vector<CommonBatchQuad> DrawBackdrop(const EnvironmentDefinition::Backdrop& backdrop, const Texture& texture)
			{
				batch_.Reset();
				batch_.Begin();
				visualizer_->DrawBackdropLayer(batch_, LoadedBackdropLayer{texture, &backdrop}, 1.0f);
				batch_.End();
				return batch_.Quads();
			}

			// A region entity; before sets its fields ahead of its announcement.
			CombineComponent& Region(Mode mode, std::initializer_list<iVector2> tiles, iVector2 origin, fpVector2 at,
				fpRect bounds = {0.0f, 0.0f, 120.0f, 120.0f}, fpVector2 direction = {1.0f, 0.0f},
				std::shared_ptr<const IDefinition> liquid = nullptr)
			{
				auto definition = std::make_shared<CombineComponentDefinition>();
				definition->renderingMode = mode;
				definitions_.push_back(definition);
				std::vector<Record> types{{CombineComponent::ComponentTypeIndex, definition}};
				if (liquid)
					types.push_back({LiquidComponent::ComponentTypeIndex, liquid});
				// Position and bounds go in through the callback, while the tiles, origin and
				// texture are set on the component after the spawn, so they replace anything the
				// spawn itself may have put there.
				Entity& entity = Spawn(types, direction, [&](Entity& e) {
					e.position = at;
					e.bounds = bounds;
				});
				entity.direction = direction;
				CombineComponent& c = *entity.GetComponentIfPresent<CombineComponent>();
				// Tiles are level coordinates. The origin tile is the one that coincides with the
				// entity's position, so a test that wants no shift places the entity at origin ×
				// 120.
				for (const iVector2& tile : tiles)
					c.region.tiles.Insert(tile);
				c.originTile = origin;
				c.texture = Picture({60.0f, 20.0f}, {0.0f, 0.0f, 60.0f, 20.0f});
				return c;
			}

			// Draws this one region and nothing else, so regions spawned earlier in the same test
			// add no quads to the result.
			std::vector<CommonBatchQuad> Draw(const CombineComponent& c)
			{
				batch_.Reset();
				batch_.Begin();
				visualizer_->DrawCombinedRegion(batch_, c);
				batch_.End();
				return batch_.Quads();
			}

			// The table is the program's: read once, whichever test comes first.
			std::shared_ptr<const IDefinition> Lava()
			{
				// The static makes the parse happen on the first call only; later calls check the
				// same stored list of problems again. A surface offset of 10 and a fade offset of
				// 20 are the source of the 410, 610, 620 and 700 expected further down.
				static const std::vector<std::string> problems =
					test::LoadTableFromText(DefinitionTable<LiquidDefinition>::Instance(),
						"<LiquidDefinitions><Liquid Name=\"vz_lava\"><SurfaceOffset>10</SurfaceOffset>"
						"<FadeOffset>20</FadeOffset></Liquid></LiquidDefinitions>");
				EXPECT_EQ(problems, std::vector<std::string>{});
				auto liquid = std::make_shared<LiquidComponentDefinition>();
				liquid->type = InternString("vz_lava");
				return liquid;
			}

			LevelDefinition level_;
			// Keeps a reference to each combine definition that Region creates, beyond the call
			// that made it.
			std::vector<std::shared_ptr<const IDefinition>> definitions_;
			std::shared_ptr<GameComponents> components_;
			std::unique_ptr<VisualizerImpl> visualizer_;
			test::RecordingTextureBatch batch_;
		};

		// Mode and scale apply to both axes alike. The default depth equals the default eye
		// distance, which doubles the visible width: 1200 units become 2400.
		EnvironmentDefinition::Backdrop Backdrop(ParallaxMode mode, float scale = 1.0f, float depth = 600.0f)
		{
			EnvironmentDefinition::Backdrop backdrop;
			backdrop.texture = "sky";
			backdrop.depth = depth;
			backdrop.scale = {scale, scale};
			backdrop.parallaxModeX = mode;
			backdrop.parallaxModeY = mode;
			return backdrop;
		}

		TEST_F(RegionDrawTest, ABackdropCoversTheViewAtItsDepthThroughAWindowPannedByItsParallax)
		{
			// At depth 600 the view shows 2400 × 1200 units around its centre;
			// the factor of mode 0 at parallax 1 and scale 1 is 1 / 2.
			struct Case
			{
				const char* name;
				ParallaxMode mode;
				float scale;
				fpVector2 look;
				float textureWidth;
				// The window's left edge in texels.
				float u0;
			};
			// The window is 1200 / scale texels wide and centred when the view's centre is the
			// level's, at x = 1200: (2000 - 1200) / 2 = 400. Auto pans by 800 / 1200 = 2 / 3 texel
			// per unit, so looking from 0, which is 600 left of centre, gives 400 - 400 = 0.
			// Foreground at scale 2 has a 600 texel window: (2000 - 600) / 2 = 700, plus 120 for
			// the tile moved, is 820.
			const Case cases[] = {
				{"centred camera, centred window", ParallaxMode::Value, 1.0f, {600.0f, 300.0f}, 2000.0f, 400.0f},
				{"a tile right pans half a tile", ParallaxMode::Value, 1.0f, {720.0f, 300.0f}, 2000.0f, 460.0f},
				// The spare 800 texels pan across the camera's 1200 units of travel.
				{"auto at the level's left edge", ParallaxMode::Auto, 1.0f, {0.0f, 300.0f}, 2000.0f, 0.0f},
				{"auto at the level's right edge", ParallaxMode::Auto, 1.0f, {1200.0f, 300.0f}, 2000.0f, 800.0f},
				// Narrower than the window: factor 0, centred on the level.
				{"auto, narrow picture", ParallaxMode::Auto, 1.0f, {0.0f, 300.0f}, 1000.0f, -100.0f},
				// One texel per unit of camera movement, whatever the scale.
				{"foreground, scale 2", ParallaxMode::Foreground, 2.0f, {720.0f, 300.0f}, 2000.0f, 820.0f},
				{"foreground, scale 1", ParallaxMode::Foreground, 1.0f, {720.0f, 300.0f}, 2000.0f, 520.0f},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				LookAt(c.look.x, c.look.y);
				const Texture texture = Picture({c.textureWidth, 1000.0f}, {0.0f, 0.0f, c.textureWidth, 1000.0f});
				const std::vector<CommonBatchQuad> quads = DrawBackdrop(Backdrop(c.mode, c.scale), texture);
				ASSERT_EQ(quads.size(), 1u);
				const CommonBatchQuad& q = quads[0];
				// The quad reaches 600 units past the view on both sides, from look.x - 600 to
				// look.x + 1200 + 600, but only 300 above it because the vertical tangent is half
				// as large.
				EXPECT_FLOAT_EQ(q.vertices[0].x, c.look.x - 600.0f);
				EXPECT_FLOAT_EQ(q.vertices[3].x, c.look.x + 1800.0f);
				EXPECT_FLOAT_EQ(q.vertices[0].y, c.look.y - 300.0f);
				EXPECT_EQ(q.vertices[0].z, 600.0f);
				EXPECT_NEAR(q.vertices[0].u * c.textureWidth, c.u0, 0.01f);
				EXPECT_NEAR((q.vertices[3].u - q.vertices[0].u) * c.textureWidth, 1200.0f / c.scale, 0.01f);
			}
		}

		TEST_F(RegionDrawTest, AutoParallaxWithoutCameraTravelHoldsTheWindowCentred)
		{
			// The view as wide and high as the level, which clamps the camera.
			LookAt(0.0f, 0.0f, 2400.0f, 1200.0f);
			// The window is as large as the view, 2400 × 1200 texels, which leaves 600 and 800
			// spare. With zero camera travel there is nothing to spread them over, so half of each
			// lies before the window: 300 and 400.
			const Texture texture = Picture({3000.0f, 2000.0f}, {0.0f, 0.0f, 3000.0f, 2000.0f});
			const std::vector<CommonBatchQuad> quads = DrawBackdrop(Backdrop(ParallaxMode::Auto), texture);
			ASSERT_EQ(quads.size(), 1u);
			EXPECT_NEAR(quads[0].vertices[0].u * 3000.0f, 300.0f, 0.01f);
			EXPECT_NEAR(quads[0].vertices[0].v * 2000.0f, 400.0f, 0.01f);
		}

		TEST_F(RegionDrawTest, AClampedBackdropShrinksWithItsWindowAndARepeatingOneNever)
		{
			// The edges left and right are world units at the backdrop's depth, u0 and u1 are
			// texels. Both must shrink together at 2 units per texel, or the picture would
			// stretch. Past the right edge the window would be 900 to 2100, so 100 texels and 200
			// units go: 3400 becomes 3200.
			struct Case
			{
				const char* name;
				float lookX;
				bool repeat;
				size_t quads;
				float left, right, u0, u1;
			};
			// The window's left edge is 400 + (view centre - 1200) / 2 texels.
			const Case cases[] = {
				{"inside", 600.0f, false, 1, 0.0f, 2400.0f, 400.0f, 1600.0f},
				// 100 texels short on the left: 200 units cut there.
				{"past the left edge", -400.0f, false, 1, -800.0f, 1400.0f, 0.0f, 1100.0f},
				{"past the right edge", 1600.0f, false, 1, 1000.0f, 3200.0f, 900.0f, 2000.0f},
				{"wholly outside", -3000.0f, false, 0, 0, 0, 0, 0},
				{"wholly outside, repeating", -3000.0f, true, 1, -3600.0f, -1200.0f, -1400.0f, -200.0f},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				LookAt(c.lookX, 300.0f);
				const Texture texture = Picture({2000.0f, 1000.0f}, {0.0f, 0.0f, 2000.0f, 1000.0f}, c.repeat);
				const std::vector<CommonBatchQuad> quads = DrawBackdrop(Backdrop(ParallaxMode::Value), texture);
				ASSERT_EQ(quads.size(), c.quads);
				if (c.quads == 0)
					continue;
				EXPECT_NEAR(quads[0].vertices[0].x, c.left, 0.01f);
				EXPECT_NEAR(quads[0].vertices[3].x, c.right, 0.01f);
				EXPECT_NEAR(quads[0].vertices[0].u * 2000.0f, c.u0, 0.01f);
				EXPECT_NEAR(quads[0].vertices[3].u * 2000.0f, c.u1, 0.01f);
			}
		}

		TEST_F(RegionDrawTest, ABackdropWithoutAPositiveScaleIsSkippedWithOneWarning)
		{
			// The table is the program's: read once.
			static const std::vector<std::string> problems =
				test::LoadTableFromText(DefinitionTable<EnvironmentDefinition>::Instance(),
					"<EnvironmentDefinitions><Environment Name=\"vz_flat\">"
					"<Backdrop Depth=\"700\" Scale=\"0,1\">flat</Backdrop>"
					"<Backdrop Depth=\"800\">kept</Backdrop></Environment></EnvironmentDefinitions>");
			ASSERT_EQ(problems, std::vector<std::string>{});
			// Has to be in place before the local visualizer below is built, because that is when
			// layers are loaded and the one with a zero scale is dropped. The log capture likewise
			// starts first, to catch the warning.
			level_.environments = {{InternString("vz_flat"), LevelDefinition::Normal}};
			test::LogCapture log;
			VisualizerImpl visualizer(components_, VisualizerImpl::LightBufferSource{}, [](const_string_range) {
				return Picture({64.0f, 64.0f}, {0.0f, 0.0f, 64.0f, 64.0f});
			});
			ASSERT_EQ(log.Problems().size(), 1u);
			EXPECT_NE(log.Problems()[0].find("WARNING"), std::string::npos);
			ASSERT_EQ(visualizer.environments.size(), 1u);
			ASSERT_EQ(visualizer.environments[0].backdropLayers.size(), 1u);
			EXPECT_EQ(visualizer.environments[0].backdropLayers[0].backdrop->texture, "kept");
			// Drawn directly, such a layer gives nothing and no number that is not one.
			EXPECT_TRUE(DrawBackdrop(Backdrop(ParallaxMode::Value, 0.0f), Picture({64, 64}, {0, 0, 64, 64})).empty());
		}

		TEST_F(RegionDrawTest, ATileTextureRegionDrawsEachSeenMemberTileWithTheWholeTexture)
		{
			// The view is (600, 300) to (1800, 900): tile (20, 3) lies beyond it.
			CombineComponent& c = Region(Mode::TileTexture, {{5, 3}, {6, 3}, {20, 3}}, {5, 3}, {600.0f, 360.0f});
			const std::vector<CommonBatchQuad> quads = Draw(c);
			ASSERT_EQ(quads.size(), 2u);
			std::vector<float> lefts;
			for (const CommonBatchQuad& q : quads)
			{
				lefts.push_back(q.vertices[0].x);
				EXPECT_EQ(q.vertices[0].y, 360.0f);
				EXPECT_EQ(q.vertices[3].y, 480.0f);
				EXPECT_EQ((fpVector2{q.vertices[0].u, q.vertices[0].v}), (fpVector2{0.0f, 0.0f}));
				EXPECT_EQ((fpVector2{q.vertices[3].u, q.vertices[3].v}), (fpVector2{1.0f, 1.0f}));
				EXPECT_EQ(q.vertices[0].colour, (Color32{255, 255, 255, 255}));
			}
			// Sorted so that the test does not depend on the order in which the region's tiles are
			// visited.
			std::sort(lefts.begin(), lefts.end());
			EXPECT_EQ(lefts, (std::vector<float>{600.0f, 720.0f}));
		}

		TEST_F(RegionDrawTest, ARegionFollowsItsEntityUnlessItTakesTheEntitysBounds)
		{
			// Tile (7, 4) lies at (840, 480), but the entity stands at (1000, 500), so the region
			// is drawn shifted by (160, 20). With boundsShape set the shift disappears and the
			// tile is drawn at its own place in the level.
			CombineComponent& c = Region(Mode::TileTexture, {{7, 4}}, {7, 4}, {1000.0f, 500.0f});
			ASSERT_EQ(Draw(c).size(), 1u);
			EXPECT_EQ(Draw(c)[0].vertices[0].x, 1000.0f);
			EXPECT_EQ(Draw(c)[0].vertices[0].y, 500.0f);
			c.boundsShape = true;
			ASSERT_EQ(Draw(c).size(), 1u);
			EXPECT_EQ(Draw(c)[0].vertices[0].x, 840.0f);
			EXPECT_EQ(Draw(c)[0].vertices[0].y, 480.0f);
		}

		TEST_F(RegionDrawTest, AConveyorTurnsItsTextureWithItsDirection)
		{
			// The belt's texture is 60 long and 20 thick, scrolled by 30.
			struct Case
			{
				const char* name;
				fpVector2 direction;
				fpRect bounds;
				// Vertices 0 to 3 (u0 v0, u0 v1, u1 v0, u1 v1).
				fpVector2 corners[4];
			};
			// The belt is centred across its thickness: 20 units of texture in 40 of bounds leave
			// 10 on each side, hence 310 to 330 and 710 to 730. The corners are rotated, not
			// mirrored, so for a belt running left v is reversed as well as u.
			const fpRect across{0.0f, 0.0f, 360.0f, 40.0f};
			const fpRect upright{0.0f, 0.0f, 40.0f, 360.0f};
			const Case cases[] = {
				{"right", {1.0f, 0.0f}, across, {{700, 310}, {700, 330}, {1060, 310}, {1060, 330}}},
				{"left: half a turn", {-1.0f, 0.0f}, across, {{1060, 330}, {1060, 310}, {700, 330}, {700, 310}}},
				{"up", {0.0f, -1.0f}, upright, {{710, 660}, {730, 660}, {710, 300}, {730, 300}}},
				{"down", {0.0f, 1.0f}, upright, {{730, 300}, {710, 300}, {730, 660}, {710, 660}}},
			};
			for (const Case& k : cases)
			{
				SCOPED_TRACE(k.name);
				CombineComponent& c = Region(Mode::Conveyor, {}, {0, 0}, {700.0f, 300.0f}, k.bounds, k.direction);
				c.textureOffset = {30.0f, 0.0f};
				const std::vector<CommonBatchQuad> quads = Draw(c);
				ASSERT_EQ(quads.size(), 1u);
				for (int i = 0; i < 4; ++i)
					EXPECT_EQ((fpVector2{quads[0].vertices[i].x, quads[0].vertices[i].y}), k.corners[i]) << i;
				// The scroll is subtracted: -30 / 60 = -0.5. The belt's length of 360 then adds
				// six repeats, which ends at 5.5 in every direction.
				EXPECT_FLOAT_EQ(quads[0].vertices[0].u, -0.5f);
				EXPECT_FLOAT_EQ(quads[0].vertices[3].u, 5.5f);
				EXPECT_EQ(quads[0].vertices[0].v, 0.0f);
				EXPECT_EQ(quads[0].vertices[3].v, 1.0f);
			}
		}

		TEST_F(RegionDrawTest, ALiquidOverItsBoundsStartsAtItsSurface)
		{
			CombineComponent& c = Region(Mode::Liquid, {}, {0, 0}, {700.0f, 400.0f}, {0.0f, 0.0f, 240.0f, 120.0f},
				{1.0f, 0.0f}, Lava());
			c.boundsShape = true;
			c.textureOffset = {6.0f, 4.0f};
			const std::vector<CommonBatchQuad> quads = Draw(c);
			ASSERT_EQ(quads.size(), 1u);
			const CommonBatchQuad& q = quads[0];
			EXPECT_EQ(q.vertices[0].y, 410.0f);
			EXPECT_EQ(q.vertices[3].y, 520.0f);
			// A still texture maps to the world: u from the position, v from the
			// surface, the position and the scroll.
			EXPECT_FLOAT_EQ(q.vertices[0].u, (6.0f + 700.0f) / 60.0f);
			// 414 / 20 = 20.7. The surface offset counts in v as well as in y, so the texture
			// stays fixed to the world instead of starting afresh at the surface.
			EXPECT_FLOAT_EQ(q.vertices[0].v, (10.0f + 400.0f + 4.0f) / 20.0f);
			EXPECT_FLOAT_EQ(q.vertices[3].u, (6.0f + 700.0f + 240.0f) / 60.0f);
		}

		TEST_F(RegionDrawTest, LiquidTilesFadeOnlyAlongTheirOpenEdges)
		{
			const std::shared_ptr<const IDefinition> lava = Lava();
			// A 3 × 3 pool whose surface row is row 2: its middle tile, alone in
			// a one-tile view, is one quad.
			CombineComponent& pool = Region(Mode::Liquid,
				{{5, 2}, {6, 2}, {7, 2}, {5, 3}, {6, 3}, {7, 3}, {5, 4}, {6, 4}, {7, 4}}, {5, 2}, {600.0f, 240.0f},
				{0.0f, 0.0f, 360.0f, 360.0f}, {1.0f, 0.0f}, lava);
			// The view is exactly tile (6, 3), so the pool's eight other tiles, which do have open
			// edges, add no quads.
			LookAt(720.0f, 360.0f, 120.0f, 120.0f);
			const std::vector<CommonBatchQuad> inner = Draw(pool);
			ASSERT_EQ(inner.size(), 1u);
			EXPECT_EQ(inner[0].vertices[0].colour, (Color32{255, 255, 255, 255}));
			EXPECT_FLOAT_EQ(inner[0].vertices[0].u, 720.0f / 60.0f);

			LookAt(600.0f, 300.0f);
			// Origin row 0 keeps tile (8, 5) off the surface row, so this lone tile covers its
			// full square, (960, 600) to (1080, 720), with all four edges open.
			CombineComponent& drop = Region(Mode::Liquid, {{8, 5}}, {0, 0}, {0.0f, 0.0f}, {}, {1.0f, 0.0f}, lava);
			const std::vector<CommonBatchQuad> quads = Draw(drop);
			ASSERT_EQ(quads.size(), 9u);
			const Color32 fade{16, 16, 16, 16};
			const Color32 white{255, 255, 255, 255};
			// Split at 20 units in from every side; only the inner corners stay white.
			for (const CommonBatchQuad& q : quads)
				for (const CommonBatchVertexFormat& vertex : q.vertices)
				{
					const bool inner = (vertex.x == 980.0f || vertex.x == 1060.0f) &&
						(vertex.y == 620.0f || vertex.y == 700.0f);
					EXPECT_EQ(vertex.colour, inner ? white : fade) << vertex.x << "," << vertex.y;
				}
			// The top-right and bottom-left corners split along the other diagonal.
			const CommonBatchQuad& topRight = quads[2];
			// The vertices are reordered so that the corner's outer and inner points sit at 0 and
			// 3, opposite each other. Here vertex 0 is the outer point; at the bottom left it is
			// the inner one. The top-left quad already has this arrangement in the usual order.
			EXPECT_EQ((fpVector2{topRight.vertices[0].x, topRight.vertices[0].y}), (fpVector2{1080.0f, 600.0f}));
			EXPECT_EQ((fpVector2{topRight.vertices[1].x, topRight.vertices[1].y}), (fpVector2{1060.0f, 600.0f}));
			EXPECT_EQ((fpVector2{topRight.vertices[2].x, topRight.vertices[2].y}), (fpVector2{1080.0f, 620.0f}));
			const CommonBatchQuad& bottomLeft = quads[6];
			EXPECT_EQ((fpVector2{bottomLeft.vertices[0].x, bottomLeft.vertices[0].y}), (fpVector2{980.0f, 700.0f}));
			EXPECT_EQ((fpVector2{bottomLeft.vertices[3].x, bottomLeft.vertices[3].y}), (fpVector2{960.0f, 720.0f}));
			const CommonBatchQuad& topLeft = quads[0];
			EXPECT_EQ((fpVector2{topLeft.vertices[1].x, topLeft.vertices[1].y}), (fpVector2{960.0f, 620.0f}));

			// On the surface row the top row of three is left out and the
			// middle one starts at the surface, 10 down.
			CombineComponent& top = Region(Mode::Liquid, {{8, 5}}, {8, 5}, {960.0f, 600.0f}, {}, {1.0f, 0.0f}, lava);
			const std::vector<CommonBatchQuad> surface = Draw(top);
			// Nine quads less the top row of three. The entity stands at its origin tile's own
			// place, 8 × 120 and 5 × 120, so no shift enters the expected 610.
			ASSERT_EQ(surface.size(), 6u);
			EXPECT_EQ(surface[0].vertices[0].y, 610.0f);
			EXPECT_FLOAT_EQ(surface[0].vertices[0].v, 610.0f / 20.0f);
		}
	}
}
