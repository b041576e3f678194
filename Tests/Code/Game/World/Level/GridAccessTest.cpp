/*
 * Checks the small helpers that level code uses to reach cells, wrap and rotate angles, find the
 * depth of a tile and work out an entity's bounds. The grid and depth tests build layers by hand,
 * while the placement tests build entity definitions from component records and run them through
 * ComputePlacement. Most of them are tables of cases whose expected values follow from simple
 * sums. Positions passed to the grid and depth helpers are level tiles, not offsets within a
 * layer.
 */
#include "Game/World/Level/GridAccess.h"

#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Game/Definitions/CellComponentDefinition.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Entities/CellComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/World/Level/EntityPlacement.h"
#include "Game/World/Level/TileDepth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace vek
{
	namespace
	{
		TEST(GridAccessTest, TileGridAddressesTheLayersOwnCells)
		{
			TilemapLayer layer;
			layer.x = 10;
			layer.y = 5;
			layer.width = 40;
			layer.height = 3;
			layer.cells = std::make_unique<uint16_t[]>(120);
			EXPECT_EQ(TileGrid::At({10, 5}, layer) - layer.cells.get(), 0);
			// The layer's origin is subtracted first: (12 - 10) + (6 - 5) x 40 = 42. The pointer
			// difference also shows that the result points into the layer's own array and not into
			// a copy.
			EXPECT_EQ(TileGrid::At({12, 6}, layer) - layer.cells.get(), 42);

			LevelTilemap level;
			level.layers = {std::make_shared<TilemapLayer>(), std::make_shared<TilemapLayer>()};
			level.foregroundIndex = 1;
			EXPECT_EQ(TileLayers::GetActive(level), level.layers[1]);
		}

		TEST(GridAccessTest, WrapAngleKeepsToMinusPiUpToPi)
		{
			struct Case
			{
				float in;
				float out;
			};
			// The range includes -pi but not pi: pi itself turns into about -pi, while -pi stays.
			// 7.0 loses one full turn and becomes about 0.717.
			const Case cases[] = {
				{3.5f, 3.5f - 6.2831855f},
				{-0.5f, -0.5f},
				{7.0f, 7.0f - 6.2831855f},
				{3.1415927f, 3.1415927f - 6.2831855f},
				{-3.1415927f, -3.1415927f},
			};
			for (const Case& c : cases)
				EXPECT_NEAR(WrapAngle(c.in), c.out, 1e-6f) << c.in;

			const auto quarter = RotationTransform(1.5707964f);
			// The entries are those of a 3 x 3 matrix stored flat: cosine at 0, sine at 1 and
			// minus sine at 3, with a 1 in the last place.
			EXPECT_NEAR(quarter[0], 0.0f, 1e-6f);
			EXPECT_NEAR(quarter[1], 1.0f, 1e-6f);
			EXPECT_NEAR(quarter[3], -1.0f, 1e-6f);
			EXPECT_EQ(quarter[8], 1.0f);
		}

		TEST(GridAccessTest, TileDepthAddsTheFirstCoveringPatchAndTheTierTerm)
		{
			LevelDefinition level;
			level.depthOffset = 1.0f;
			LevelDefinition::Patch upper;
			upper.depthOffset = 10.0f;
			LevelDefinition::Patch lower;
			lower.depthOffset = 20.0f;
			auto foreground = std::make_shared<TilemapLayer>();
			// The sources hold plain pointers to the two patches, which therefore have to outlive
			// the layer's use. The first covers rows 0 to 3 and the second rows 2 to 5, so they
			// overlap in rows 2 and 3.
			foreground->sources.push_back({&upper, nullptr, {0, 0}, {0, 0, 4, 4}, ""});
			foreground->sources.push_back({&lower, nullptr, {0, 2}, {0, 2, 4, 4}, ""});
			LevelTilemap tilemap;
			tilemap.layers = {foreground};
			tilemap.foregroundIndex = 0;

			struct Case
			{
				iVector2 tile;
				float tierLength;
				float depth;
			};
			// Depth is the level's offset of 1 plus that of the patch, so 1 + 10 = 11. A tier
			// length of 0 adds no term instead of dividing by zero. In the last case the row
			// counts from the level's origin, not the patch's: 1 + 20 + 5 / 2 = 23.5.
			const Case cases[] = {
				{{1, 1}, 0.0f, 11.0f},
				// Both patches cover row 3: the first source counts.
				{{1, 3}, 0.0f, 11.0f},
				{{1, 5}, 0.0f, 21.0f},
				{{9, 9}, 0.0f, 1.0f},
				// Along (0, 1): row 5 over a tier length of 2.
				{{1, 5}, 2.0f, 23.5f},
			};
			level.depthDirection = fpVector2{0.0f, 1.0f};
			for (const Case& c : cases)
			{
				level.depthTierLength = c.tierLength;
				EXPECT_FLOAT_EQ(GetTileDepth(tilemap, c.tile, level), c.depth) << c.tile.x << " " << c.tile.y;
			}
		}

		class PlacementTest : public test::GameComponentTypesFixture
		{
		protected:
			// An entity type with a physics record of these bounds and mode.
			static EntityDefinition WithPhysics(fpRect bounds, DirectionMode mode, bool round = false)
			{
				auto physics = std::make_shared<PhysicsComponentDefinition>();
				physics->bounds = bounds;
				physics->directionMode = mode;
				physics->roundPosition = round;
				EntityDefinition definition;
				definition.records.push_back({PhysicsComponent::ComponentTypeIndex, physics});
				return definition;
			}
		};

		TEST_F(PlacementTest, BoundsFollowTheDirectionByMode)
		{
			struct Case
			{
				const char* what;
				EntityDefinition definition;
				fpVector2 position;
				fpVector2 direction;
				fpRect area;
				Placement expected;
			};
			const fpRect box{0.0f, 0.0f, 30.0f, 10.0f};
			// Facing left mirrors x to -(x + width), so 0 and 30 give -30, while a box centred on
			// x = 0 stays put. Turning downward maps (x, y) to (-y, x), which makes 30 x 10 into
			// 10 x 30 starting at x = -10. An explicit area is taken as it is and reports mode 0
			// even though the record says Rotate. Rounding treats position, corner and size
			// separately: a width of 2.5 becomes 3.
			const Case cases[] = {
				{"flip facing left", WithPhysics(box, DirectionMode::Flip), {5, 6}, {-1, 0}, {},
					{{-30, 0, 30, 10}, {5, 6}, 0, false}},
				{"flip facing right", WithPhysics(box, DirectionMode::Flip), {5, 6}, {1, 0}, {},
					{box, {5, 6}, 0, false}},
				{"symmetric flip", WithPhysics({-10, -20, 20, 40}, DirectionMode::Flip), {}, {-1, 0}, {},
					{{-10, -20, 20, 40}, {}, 0, false}},
				{"rotate downward", WithPhysics(box, DirectionMode::Rotate), {}, {0, 1}, {},
					{{-10, 0, 10, 30}, {}, 1, false}},
				{"explicit area", WithPhysics(box, DirectionMode::Rotate), {1, 2}, {-1, 0}, {3, 4, 5, 6},
					{{3, 4, 5, 6}, {1, 2}, 0, true}},
				{"rounding halves away from zero", WithPhysics({0.5f, -0.5f, 2.5f, 1.4f}, DirectionMode::Flip, true),
					{-2.5f, 1.5f}, {1, 0}, {}, {{1, -1, 3, 1}, {-3, 2}, 0, false}},
				{"no records", EntityDefinition(), {1, 1}, {-1, 0}, {}, {{}, {1, 1}, 0, false}},
			};
			for (const Case& c : cases)
			{
				const Placement placement = ComputePlacement(c.definition, c.position, c.direction, c.area);
				EXPECT_EQ(placement.bounds, c.expected.bounds) << c.what;
				EXPECT_EQ(placement.position, c.expected.position) << c.what;
				EXPECT_EQ(placement.directionMode, c.expected.directionMode) << c.what;
				EXPECT_EQ(placement.explicitBounds, c.expected.explicitBounds) << c.what;
			}
		}

		TEST_F(PlacementTest, CellBoundsStandInForMissingPhysicsBounds)
		{
			auto cell = std::make_shared<CellComponentDefinition>();
			cell->bounds = fpRect{0, 0, 30, 10};
			cell->directionMode = 1;
			// The physics record is there but has empty bounds, so both the box and the direction
			// mode come from the cell record: the result reports mode 1, not Flip.
			EntityDefinition definition = WithPhysics({}, DirectionMode::Flip);
			definition.records.push_back({CellComponent::ComponentTypeIndex, cell});
			const Placement placement = ComputePlacement(definition, {}, {0, 1}, {});
			EXPECT_EQ(placement.bounds, (fpRect{-10, 0, 10, 30}));
			EXPECT_EQ(placement.directionMode, 1);

			// A NaN in the area makes it an area all the same.
			const float nan = std::numeric_limits<float>::quiet_NaN();
			// NaN compares unequal to zero but is not greater than it either, so a test for a
			// positive size would miss this area.
			EXPECT_TRUE(ComputePlacement(definition, {}, {1, 0}, {nan, 0, 0, 0}).explicitBounds);
		}
	}
}
