/*
 * Checks how a region of joined tiles is turned into outline points and corners, and how a light
 * on such a region is recorded and drawn. The first group of tests feeds tile rings straight into
 * BuildCombineOutline. The second spawns entities in a simulated world, which makes the visualizer
 * build a CombinedLight record, then puts those records in combinedLightList by hand and reads
 * back the quads from a recording batch. The visualizer therefore has to exist before an entity is
 * spawned, and an entity needs a record before it can be drawn. The drawing switches are static
 * state shared by all tests, so a test that turns one on turns it off again at its end.
 */
#include "Game/Medializers/Presentation/VisualizerImpl.h"

#include "Code/Game/Simulators/SimulatorTestWorld.h"
#include "Common/Engine/Debug/DebugDraw.h"
#include "Common/Graphics/DrawContext.h"
#include "Desktop/Graphics/PhysicalTexture.h"
#include "Game/Core/GameComponents.h"
#include "Game/Definitions/CombineComponentDefinition.h"
#include "Game/Definitions/LightComponentDefinition.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/Definitions/RopeComponentDefinition.h"
#include "Game/Definitions/TextureOverlayComponentDefinition.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/Entities/LightComponent.h"
#include "Game/Entities/RopeComponent.h"
#include "Game/Entities/TextureOverlayComponent.h"
#include "Support/RecordingTextureBatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	// The stream and equality operators stand in vek, outside the unnamed namespace, so that
	// argument-dependent lookup finds them from inside gtest's templates when whole vectors are
	// compared and printed.
	std::ostream& operator<<(std::ostream& out, const CombineOutlinePoint& p)
	{
		return out << "{" << p.direction << ", (" << p.point.x << ", " << p.point.y << ")}";
	}
	std::ostream& operator<<(std::ostream& out, const CombineCorner& c)
	{
		return out << "{" << c.type << ", (" << c.point.x << ", " << c.point.y << ")}";
	}
	bool operator==(const CombineOutlinePoint& a, const CombineOutlinePoint& b)
	{
		return a.direction == b.direction && a.point == b.point;
	}
	bool operator==(const CombineCorner& a, const CombineCorner& b) { return a.type == b.type && a.point == b.point; }

	namespace
	{
		using Points = std::vector<CombineOutlinePoint>;
		using Corners = std::vector<CombineCorner>;

		// Builds a region from loose tiles together with its inclusive bounding box. An empty list
		// leaves min and max as the region was constructed.
		TileRegion Tiles(std::initializer_list<iVector2> tiles)
		{
			TileRegion region;
			bool first = true;
			for (const iVector2& tile : tiles)
			{
				region.tiles.Insert(tile);
				// The first tile replaces the initial bounds instead of being merged with them;
				// otherwise {3, 3} alone could get a box that still reaches back to the starting
				// value.
				region.min = first ? tile : iVector2{std::min(region.min.x, tile.x), std::min(region.min.y, tile.y)};
				region.max = first ? tile : iVector2{std::max(region.max.x, tile.x), std::max(region.max.y, tile.y)};
				first = false;
			}
			return region;
		}

		// A filled rectangle with its upper left tile at (0, 0); min is left as constructed.
		TileRegion Block(int32_t w, int32_t h)
		{
			TileRegion region;
			for (int32_t y = 0; y < h; ++y)
				for (int32_t x = 0; x < w; ++x)
					region.tiles.Insert(iVector2{x, y});
			// max is the last tile inside, not one past it: a 4 × 4 block ends at (3, 3).
			region.max = {w - 1, h - 1};
			return region;
		}

		// Takes the region by value because the trace writes into region.outline, which the second
		// call then turns into the ring. Note that max is passed before min.
		std::vector<iVector2> OuterRing(TileRegion region)
		{
			TileRegion::TraceOutline(region.max, region.min, region.tiles, region.outline);
			std::vector<iVector2> ring;
			TileRegion::TraceBoundaryTiles(region.outline, ring);
			return ring;
		}

		TEST(CombineOutlineTest, PointsLieOnTheRegionsEdgesWithACornerPerConvexTurn)
		{
			TileRegion holed = Block(4, 4);
			// Takes the middle 2 × 2 tiles out of the 4 × 4 block, which leaves a closed frame one
			// tile wide.
			for (const iVector2& tile : {iVector2{1, 1}, iVector2{2, 1}, iVector2{1, 2}, iVector2{2, 2}})
				holed.tiles.erase(tile);
			std::vector<iVector2> holeRing;
			// The frame encloses exactly one hole, so index 0 exists and is the one meant.
			TileRegion::TraceBoundaryTiles(TileRegion::FindHoles(holed)[0], holeRing);
			struct Case
			{
				const char* name;
				std::vector<iVector2> ring;
				// A point's direction is that of the edge leaving it: 0 right, 1 down, 2 left, 3
				// up. The first point is repeated at the end to close the loop, so a single tile
				// has five points. Coordinates are in world units of 120 a tile, counted from the
				// region's min: the tile at (3, 3) still gives 0 to 120.
				Points points;
				// Types go clockwise from the upper right: 0 upper right, 1 lower right, 2 lower
				// left, 3 upper left. Straight runs and inner turns add none, so the L shape has
				// eight distinct points but five corners.
				Corners corners;
			};
			const Case cases[] = {
				{"single tile", OuterRing(Tiles({{3, 3}})),
					{{1, {120, 0}}, {2, {120, 120}}, {3, {0, 120}}, {0, {0, 0}}, {1, {120, 0}}},
					{{0, {120, 0}}, {1, {120, 120}}, {2, {0, 120}}, {3, {0, 0}}}},
				// X.
				// XX   no corner at the inner turn (120, 120)
				{"L shape", OuterRing(Tiles({{0, 0}, {0, 1}, {1, 1}})),
					{{1, {120, 0}}, {0, {120, 120}}, {1, {240, 120}}, {2, {240, 240}}, {2, {120, 240}},
						{3, {0, 240}}, {3, {0, 120}}, {0, {0, 0}}, {1, {120, 0}}},
					{{0, {120, 0}}, {0, {240, 120}}, {1, {240, 240}}, {2, {0, 240}}, {3, {0, 0}}}},
				// Counter-clockwise inside the hole: every turn is concave.
				{"2 x 2 hole", holeRing, {{1, {120, 120}}, {0, {120, 360}}, {3, {360, 360}}, {2, {360, 120}},
											 {1, {120, 120}}},
					{}},
				// Right and straight back: two corners at each end.
				{"U-turns", {{0, 0}, {1, 0}, {0, 0}}, {{0, {0, 0}}, {2, {120, 120}}, {0, {0, 0}}},
					{{2, {0, 0}}, {3, {0, 0}}, {0, {120, 120}}, {1, {120, 120}}}},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.name);
				std::vector<Points> outlines;
				Corners corners;
				BuildCombineOutline(c.ring, outlines, corners);
				// Has to stop the test on failure, because outlines[0] is read next.
				ASSERT_EQ(outlines.size(), 1u);
				EXPECT_EQ(outlines[0], c.points);
				EXPECT_EQ(corners, c.corners);
			}
		}

		// A ring needs at least one real step from tile to tile. The repeated {4, 4} passes for
		// two entries but has no step in it, so it must give no outline at all rather than one
		// with a lone point.
		TEST(CombineOutlineTest, TooShortARingOrOneLeavingASinglePointBuildsNothing)
		{
			for (const std::vector<iVector2>& ring :
				{std::vector<iVector2>{}, std::vector<iVector2>{{4, 4}}, std::vector<iVector2>{{4, 4}, {4, 4}}})
			{
				std::vector<Points> outlines;
				Corners corners;
				BuildCombineOutline(ring, outlines, corners);
				EXPECT_TRUE(outlines.empty());
				EXPECT_TRUE(corners.empty());
			}
		}

		TEST(CombineOutlineTest, TheOffsetMovesEveryPoint)
		{
			std::vector<Points> outlines;
			Corners corners;
			// Without the offset the first point is (120, 0) and the last corner (0, 0); adding
			// (-240, 120) gives (-120, 120) and (-240, 120). Points and corners must move together
			// or the drawn corners would come away from the strips.
			BuildCombineOutline(OuterRing(Tiles({{0, 0}})), outlines, corners, {-240.0f, 120.0f});
			ASSERT_EQ(outlines.size(), 1u);
			EXPECT_EQ(outlines[0].front().point, (fpVector2{-120.0f, 120.0f}));
			EXPECT_EQ(corners.back().point, (fpVector2{-240.0f, 120.0f}));
		}

		using Record = std::pair<int32_t, std::shared_ptr<const IDefinition>>;

		// Holds a world, a visualizer listening to it and a recording batch. The members' order
		// matters: the visualizer's loader uses loaded_ and picture_ through this, and as both are
		// declared before it they are destroyed after it.
		class CombinedLightTest : public test::SimulatorTestWorld
		{
		protected:
			CombinedLightTest()
			{
				components_ = std::make_shared<GameComponents>(
					game_.system, DefinitionTable<MenuDefinition>::Instance().GetDefault(), World(), Collection());
				visualizer_ = std::make_unique<VisualizerImpl>(components_, VisualizerImpl::LightBufferSource{},
					[this](const_string_range name) {
						// Copies the characters out of the range, so the name stays valid after
						// the call and the order of loading can be compared.
						loaded_.emplace_back(name.begin(), name.end());
						return Texture(picture_, {0.0f, 0.0f, 64.0f, 64.0f}, "picture");
					});
				// Half of this size is the glow's reach W = 120, exactly one tile, which the
				// expected positions below are built on.
				lightDefinition_->size = {240.0f, 240.0f};
				visualizer_->view = {0.0f, 0.0f, 1920.0f, 1080.0f};
				visualizer_->lightFactor = 1.0f;
			}

			std::shared_ptr<CombineComponentDefinition> Combine(
				CombineComponentDefinition::RenderingModeType mode, const char* texture)
			{
				auto definition = std::make_shared<CombineComponentDefinition>();
				definition->renderingMode = mode;
				definition->texture = texture;
				return definition;
			}

			// A combine entity (with a light when asked) whose region is set
			// before its components are announced.
			Entity& Region(const TileRegion& region, bool lit, fpVector2 at = {0.0f, 0.0f}, bool rectangular = false,
				fpRect bounds = {0.0f, 0.0f, 120.0f, 120.0f})
			{
				// Mode None keeps the region itself from asking for a picture, so these entities
				// leave loaded_ untouched.
				std::vector<Record> types{{CombineComponent::ComponentTypeIndex,
					Combine(CombineComponentDefinition::RenderingModeType::None, "")}};
				if (lit)
					types.push_back({LightComponent::ComponentTypeIndex, lightDefinition_});
				// The callback runs before the components are announced. The outline is built on
				// that announcement, so a region set after Spawn would come too late for the
				// record.
				Entity& entity = Spawn(types, {1.0f, 0.0f}, [&](Entity& e) {
					e.position = at;
					e.bounds = bounds;
					CombineComponent& c = *e.GetComponentIfPresent<CombineComponent>();
					c.region = region;
					c.originTile = region.min;
					c.boundsShape = rectangular;
				});
				if (LightComponent* light = entity.GetComponentIfPresent<LightComponent>())
				{
					// Can be set after Spawn because the record points to the component instead of
					// copying it; drawing reads the values of the moment.
					light->texture = Texture(picture_, {0.0f, 0.0f, 64.0f, 64.0f}, "glow");
					light->color = {1.0f, 0.5f, 0.0f};
					light->strength = 1.0f;
					light->radius = 1.0f;
				}
				return entity;
			}

			// Returns null when the entity has no record. The pointer leads into the visualizer's
			// own map, so it must not be used after the record is removed.
			CombinedLight* Find(const Entity& entity)
			{
				const auto found = visualizer_->combinedLights.find(entity.id);
				return found == visualizer_->combinedLights.end() ? nullptr : &found->second;
			}

			// The light pass's combined part alone, over a recording batch.
			std::vector<CommonBatchQuad> Draw(std::initializer_list<const Entity*> entities)
			{
				// Replaces the list outright, so what is drawn does not depend on earlier calls.
				// Each entity passed needs a record, since Find's result is pushed unchecked.
				visualizer_->combinedLightList.clear();
				for (const Entity* entity : entities)
					visualizer_->combinedLightList.push_back(Find(*entity));
				// Clears the previous quads and passes, so that the counts belong to this draw
				// alone.
				batch_.Reset();
				DrawContext frame;
				frame.quadBatch = &batch_;
				visualizer_->RenderCombinedLights(frame);
				return batch_.Quads();
			}

			// The glow's region covers this whole 64 × 64 picture, so texture coordinates run from
			// 0 to 1 and the centre is 0.5.
			std::shared_ptr<PhysicalTexture> picture_ = test::MakeTestPhysicalTexture(7, {64.0f, 64.0f});
			// Shared by every lit entity of a test; changes to it are made before the entities are
			// spawned.
			std::shared_ptr<LightComponentDefinition> lightDefinition_ = std::make_shared<LightComponentDefinition>();
			std::vector<std::string> loaded_;
			std::shared_ptr<GameComponents> components_;
			std::unique_ptr<VisualizerImpl> visualizer_;
			test::RecordingTextureBatch batch_;
		};

		TEST_F(CombinedLightTest, OnlyALitRegionGetsARecordAndRemovingOneIsHarmless)
		{
			Entity& dark = Region(Tiles({{0, 0}}), false);
			EXPECT_EQ(Find(dark), nullptr);
			// Removal is announced for an unlit component too, so it has to cope with an entity
			// that was never recorded.
			visualizer_->OnCombineComponentRemoved(*dark.GetComponentIfPresent<CombineComponent>());
			EXPECT_TRUE(visualizer_->combinedLights.empty());

			Entity& lit = Region(Tiles({{0, 0}}), true);
			CombinedLight* record = Find(lit);
			ASSERT_NE(record, nullptr);
			EXPECT_EQ(record->light, lit.GetComponentIfPresent<LightComponent>());
			ASSERT_EQ(record->outlines.size(), 1u);
			EXPECT_EQ(record->outlines[0].size(), 5u);
			EXPECT_EQ(record->corners.size(), 4u);
			ASSERT_NE(record->interiorRects, nullptr);
			// One tile merges to one rectangle, relative to the entity: its position is added only
			// when drawing.
			EXPECT_EQ(*record->interiorRects, (std::vector<fpRect>{fpRect{0.0f, 0.0f, 120.0f, 120.0f}}));
			visualizer_->OnCombineComponentRemoved(*lit.GetComponentIfPresent<CombineComponent>());
			EXPECT_EQ(Find(lit), nullptr);
		}

		TEST_F(CombinedLightTest, AHoledRegionHasAnOutlineAroundEachHoleAndARectangularOneNone)
		{
			TileRegion holed = Block(4, 4);
			for (const iVector2& tile : {iVector2{1, 1}, iVector2{2, 1}, iVector2{1, 2}, iVector2{2, 2}})
				holed.tiles.erase(tile);
			const CombinedLight* record = Find(Region(holed, true));
			ASSERT_NE(record, nullptr);
			ASSERT_EQ(record->outlines.size(), 2u);
			// The square's four corners; none around the hole.
			EXPECT_EQ(record->corners.size(), 4u);
			// The outer outline comes first and holes follow. This one starts at the hole's upper
			// left corner, tile (1, 1) × 120.
			EXPECT_EQ(record->outlines[1].front().point, (fpVector2{120.0f, 120.0f}));

			// A rectangular component is drawn from its bounds, so neither outlines nor interior
			// rectangles are stored even though the region has tiles.
			const CombinedLight* box = Find(Region(Block(3, 3), true, {0.0f, 0.0f}, true));
			ASSERT_NE(box, nullptr);
			EXPECT_TRUE(box->outlines.empty());
			EXPECT_EQ(box->interiorRects, nullptr);
		}

		TEST_F(CombinedLightTest, TextureHooksLoadANamedTextureAndLeaveAnEmptyNameWithout)
		{
			using Mode = CombineComponentDefinition::RenderingModeType;
			// Spawning is enough to run the hook; the result tells whether the component was given
			// a texture by it.
			const auto combine = [&](Mode mode, const char* name) {
				Entity& e = Spawn({{CombineComponent::ComponentTypeIndex, Combine(mode, name)}});
				return !e.GetComponentIfPresent<CombineComponent>()->texture.IsEmpty();
			};
			EXPECT_TRUE(combine(Mode::Liquid, "Textures/lava"));
			EXPECT_FALSE(combine(Mode::TileTexture, ""));
			// A region that is not drawn needs no picture.
			EXPECT_FALSE(combine(Mode::None, "Textures/unused"));

			const auto rope = [&](const char* name) {
				auto definition = std::make_shared<RopeComponentDefinition>();
				definition->texture = InternString(name);
				Entity& e = Spawn({{RopeComponent::ComponentTypeIndex, definition}});
				return !e.GetComponentIfPresent<RopeComponent>()->texture.IsEmpty();
			};
			EXPECT_TRUE(rope("Textures/rope"));
			EXPECT_FALSE(rope(""));
			const auto overlay = [&](const char* name) {
				auto definition = std::make_shared<TextureOverlayComponentDefinition>();
				definition->texture = InternString(name);
				Entity& e = Spawn({{TextureOverlayComponent::ComponentTypeIndex, definition}});
				return !e.GetComponentIfPresent<TextureOverlayComponent>()->texture.IsEmpty();
			};
			EXPECT_TRUE(overlay("Textures/fog"));
			EXPECT_FALSE(overlay(""));
			// Comparing the full list shows that the empty names and the undrawn region's name
			// never reached the loader, which an empty texture alone would not prove.
			EXPECT_EQ(loaded_, (std::vector<std::string>{"Textures/lava", "Textures/rope", "Textures/fog"}));
		}

		TEST_F(CombinedLightTest, ASingleTileDrawsFourStripsFourCornersAndItsInteriorAtTheBrightestBlend)
		{
			// The tile covers x 240 to 360 and y 120 to 240.
			Entity& lit = Region(Tiles({{0, 0}}), true, {240.0f, 120.0f});
			const std::vector<CommonBatchQuad> quads = Draw({&lit});
			ASSERT_EQ(batch_.Passes().size(), 1u);
			EXPECT_EQ(batch_.Passes()[0].blendMode, 9);
			// Strips come first in outline order (right, bottom, left, top), then the four
			// corners, then the interior, which is why the checks below use indices 0, 3 and the
			// last.
			ASSERT_EQ(quads.size(), 9u);
			// 0.25 of the colour: 63.75 and 31.875 truncated.
			for (const CommonBatchQuad& quad : quads)
				for (const CommonBatchVertexFormat& vertex : quad.vertices)
				{
					EXPECT_EQ(vertex.colour, (Color32{63, 31, 0, 255}));
					EXPECT_EQ(vertex.z, 0.0f);
				}
			// The top strip rises W = 120 from the top edge, from the texture's
			// top to its centre row.
			const CommonBatchQuad& top = quads[3];
			// Vertex 0 is a quad's upper left and vertex 3 its lower right, so these two fix the
			// whole rectangle.
			EXPECT_EQ(top.vertices[0].x, 240.0f);
			EXPECT_EQ(top.vertices[0].y, 0.0f);
			EXPECT_EQ(top.vertices[3].x, 360.0f);
			EXPECT_EQ(top.vertices[3].y, 120.0f);
			EXPECT_EQ(top.vertices[0].v, 0.0f);
			EXPECT_EQ(top.vertices[3].v, 0.5f);
			EXPECT_EQ(top.vertices[0].u, 0.5f);
			// The right strip, first: from the edge outwards.
			const CommonBatchQuad& right = quads[0];
			EXPECT_EQ(right.vertices[0].x, 360.0f);
			EXPECT_EQ(right.vertices[3].x, 480.0f);
			EXPECT_EQ(right.vertices[0].u, 0.5f);
			EXPECT_EQ(right.vertices[3].u, 1.0f);
			// The last quad fills the tile with the centre texel.
			const CommonBatchQuad& inside = quads.back();
			EXPECT_EQ(inside.vertices[0].x, 240.0f);
			EXPECT_EQ(inside.vertices[0].y, 120.0f);
			EXPECT_EQ(inside.vertices[3].x, 360.0f);
			EXPECT_EQ(inside.vertices[3].y, 240.0f);
			for (const CommonBatchVertexFormat& vertex : inside.vertices)
				EXPECT_EQ((fpVector2{vertex.u, vertex.v}), (fpVector2{0.5f, 0.5f}));
		}

		TEST_F(CombinedLightTest, ARectangularComponentIsNineQuadsAroundItsBoundsInsetByHalfATile)
		{
			// The bounds span x 600 to 960 and y 300 to 540. Taking 60 off each side gives the
			// centre quad, 660 to 900 and 360 to 480, and the corner square starts 120 further out
			// at (540, 240).
			Entity& box = Region(Block(3, 2), true, {600.0f, 300.0f}, true, {0.0f, 0.0f, 360.0f, 240.0f});
			const std::vector<CommonBatchQuad> quads = Draw({&box});
			ASSERT_EQ(quads.size(), 9u);
			const CommonBatchQuad& centre = quads.back();
			EXPECT_EQ(centre.vertices[0].x, 660.0f);
			EXPECT_EQ(centre.vertices[0].y, 360.0f);
			EXPECT_EQ(centre.vertices[3].x, 900.0f);
			EXPECT_EQ(centre.vertices[3].y, 480.0f);
			// The corner square reaches the border W outside.
			EXPECT_EQ(quads[0].vertices[0].x, 540.0f);
			EXPECT_EQ(quads[0].vertices[0].y, 240.0f);
		}

		TEST_F(CombinedLightTest, OnlyLightsWhoseGrownBoundsMeetTheViewAreDrawn)
		{
			// W is 120: a tile 119 units left of the view reaches it, one 121
			// units left does not; a rectangular component grows from its
			// bounds inset by 60.
			struct Case
			{
				float x;
				bool rectangular;
				size_t quads;
			};
			// Traced at x = -239, the tile's right edge is -119 and the glow ends at 1, inside the
			// view; at -241 it ends at -1. The 240 wide box at -299 ends at -59, less the inset
			// -119, and again reaches 1; at -301 it reaches -1.
			const Case cases[] = {{-239.0f, false, 9}, {-241.0f, false, 0}, {-299.0f, true, 9}, {-301.0f, true, 0}};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.x);
				const fpRect bounds = c.rectangular ? fpRect{0.0f, 0.0f, 240.0f, 240.0f} : fpRect{0.0f, 0.0f, 120.0f, 120.0f};
				Entity& e = Region(c.rectangular ? Block(2, 2) : Tiles({{0, 0}}), true, {c.x, 0.0f}, c.rectangular, bounds);
				EXPECT_EQ(Draw({&e}).size(), c.quads);
			}
		}

		TEST_F(CombinedLightTest, WithoutAnOutlineOneWholeGlowCentresOnTheBounds)
		{
			// An empty region has no outline to follow. The bounds are uneven about the position
			// but their centre is still (500, 500), as -50 + 100 / 2 = 0 and -20 + 40 / 2 = 0, so
			// the 240 wide glow spans 380 to 620.
			Entity& bare = Region(TileRegion{}, true, {500.0f, 500.0f}, false, {-50.0f, -20.0f, 100.0f, 40.0f});
			ASSERT_TRUE(Find(bare)->outlines.empty());
			const std::vector<CommonBatchQuad> quads = Draw({&bare});
			ASSERT_EQ(quads.size(), 1u);
			EXPECT_EQ(quads[0].vertices[0].x, 380.0f);
			EXPECT_EQ(quads[0].vertices[0].y, 380.0f);
			EXPECT_EQ(quads[0].vertices[3].x, 620.0f);
			EXPECT_EQ(quads[0].vertices[3].y, 620.0f);
			EXPECT_EQ(quads[0].vertices[0].u, 0.0f);
			EXPECT_EQ(quads[0].vertices[3].u, 1.0f);
		}

		TEST_F(CombinedLightTest, ColourBytesClampToTheirRange)
		{
			Entity& lit = Region(Tiles({{0, 0}}), true);
			LightComponent& light = *lit.GetComponentIfPresent<LightComponent>();
			// Set after the record was made, which works because drawing reads the component
			// itself. The three channels cover above range, below zero and a fraction.
			light.color = {8.0f, -1.0f, 2.0f};
			const std::vector<CommonBatchQuad> quads = Draw({&lit});
			ASSERT_FALSE(quads.empty());
			// 8 × 63.75 and 2 × 63.75 (127.5) truncated; below zero is zero.
			EXPECT_EQ(quads[0].vertices[0].colour, (Color32{255, 0, 127, 255}));
		}

		TEST_F(CombinedLightTest, OldCombineLightsPutAPlainSpriteOnEachTileInView)
		{
			// With the origin in the middle, a sprite's centre is the tile's centre plus the
			// offset: tile (0, 0) gives (60, 60 + 10).
			lightDefinition_->textureOrigin = {0.5f, 0.5f};
			lightDefinition_->offset = {0.0f, 10.0f};
			// The third tile lies past the view's right edge.
			Entity& lit = Region(Tiles({{0, 0}, {1, 0}, {16, 0}}), true, {0.0f, 0.0f});
			// A rectangular one of 3 × 2 tiles from x = 1840: the view grown by
			// the half size and the offset (130) ends at 2050, before the
			// third column.
			Entity& box = Region(Block(3, 2), true, {1840.0f, 600.0f}, true, {0.0f, 0.0f, 360.0f, 240.0f});
			struct Case
			{
				const char* what;
				const Entity* entity;
				bool old;
				int32_t blendMode;
				// Expected sprite centres, ordered by y and then x. For the box, the first is 1840
				// + 60 and 600 + 60 + 10; its third column would start at 2080, past 2050.
				std::vector<fpVector2> centres;
			};
			const Case cases[] = {
				{"outline drawing", &lit, false, 9, {}},
				{"a sprite a tile", &lit, true, 2, {{60.0f, 70.0f}, {180.0f, 70.0f}}},
				{"over the bounds", &box, true, 2,
					{{1900.0f, 670.0f}, {2020.0f, 670.0f}, {1900.0f, 790.0f}, {2020.0f, 790.0f}}},
			};
			for (const Case& c : cases)
			{
				SCOPED_TRACE(c.what);
				VisualizerSwitches::oldCombineLights = c.old;
				visualizer_->combinedLightList = {Find(*c.entity)};
				batch_.Reset();
				DrawContext frame;
				frame.quadBatch = &batch_;
				// Goes through DrawCombinedLights, not the fixture's Draw, because this is the
				// call that picks between the two ways of drawing by the switch.
				visualizer_->DrawCombinedLights(frame);
				ASSERT_EQ(batch_.Passes().size(), 1u);
				EXPECT_EQ(batch_.Passes()[0].blendMode, c.blendMode);
				if (!c.old)
				{
					EXPECT_EQ(batch_.DrawCount(), 0u) << "raw quads, no sprites";
					continue;
				}
				std::vector<fpVector2> centres;
				for (const CommonBatchQuad& quad : batch_.Quads())
					centres.push_back({(quad.vertices[0].x + quad.vertices[3].x) * 0.5f,
						(quad.vertices[0].y + quad.vertices[3].y) * 0.5f});
				// Sorting makes the comparison independent of the order in which the tiles are
				// visited.
				std::sort(centres.begin(), centres.end(),
					[](const fpVector2& a, const fpVector2& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
				EXPECT_EQ(centres, c.centres);
			}
			// The switch is static and outlives the fixture; left on, it would change the drawing
			// in later tests.
			VisualizerSwitches::oldCombineLights = false;
		}

		TEST_F(CombinedLightTest, DebugCombineLightsShowTheInteriorBlueAndTheOutlineYellow)
		{
			// The debug drawer is global and has to exist before GetDebugDraw is used;
			// DestroyDebugDraw at the end pairs with this.
			CreateDebugDraw(nullptr, nullptr);
			Entity& lit = Region(Tiles({{0, 0}}), true, {240.0f, 120.0f});
			const auto shapes = [&](bool on) {
				VisualizerSwitches::debugCombineLights = on;
				// Drops the shapes of the previous call, so each result holds one draw only.
				GetDebugDraw().Clear();
				visualizer_->combinedLightList = {Find(lit)};
				DrawContext frame;
				frame.quadBatch = &batch_;
				visualizer_->DrawCombinedLights(frame);
				return std::pair{GetDebugDraw().GetRecords(DebugDraw::FillList),
					GetDebugDraw().GetRecords(DebugDraw::LineList)};
			};
			const auto [noFills, noLines] = shapes(false);
			EXPECT_TRUE(noFills.empty());
			EXPECT_TRUE(noLines.empty());
			const auto [fills, lines] = shapes(true);
			ASSERT_EQ(fills.size(), 1u);
			const auto& interior = static_cast<const DebugDraw::FillData&>(*fills[0]);
			// The stored interior rectangle (0, 0, 120, 120) moved by the entity's position.
			EXPECT_EQ(interior.rect, (fpRect{240.0f, 120.0f, 120.0f, 120.0f}));
			EXPECT_EQ(interior.colour, Color32::Blue());
			// Four edges and a cross of two strokes at each of the four corners.
			ASSERT_EQ(lines.size(), 4u + 8u);
			for (const DebugDraw::ShapePtr& line : lines)
				EXPECT_EQ(static_cast<const DebugDraw::LineData&>(*line).colour, (Color32{255, 255, 0, 255}));
			VisualizerSwitches::debugCombineLights = false;
			DestroyDebugDraw();
		}
	}
}
