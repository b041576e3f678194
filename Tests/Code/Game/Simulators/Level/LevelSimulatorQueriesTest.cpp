/*
 * Checks which tiles the level's area queries pick, in what order, and what request reaches them.
 * The fixture's simulator records the damage calls, so a test lays out tiles with Put or Fill,
 * runs a query and compares HitTiles with the expected list. Calls pile up, so a test that runs
 * several queries clears them in between. Tiles are 120 units wide and high: x 130 lies in column
 * 1.
 */
#include "Code/Game/Simulators/Level/LevelSimulatorFixture.h"
#include "Common/EntitySystem/Entity.h"
#include "Game/Definitions/LevelDefinition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vek::test
{
	class LevelSimulatorQueriesTest : public LevelSimulatorFixture
	{
	protected:
		TileAreaDamageRequest Area(const DamageParameters& damage)
		{
			TileAreaDamageRequest request;
			request.damage = damage;
			return request;
		}
		// Gives the earliest recorded call on the tile, or null if there was none. The pointer
		// leads into calls, so it is stale once calls is cleared.
		const CapturingLevelSimulator::Call* CallFor(iVector2 tile) const
		{
			for (const CapturingLevelSimulator::Call& call : simulator_->calls)
				if (call.tile == tile)
					return &call;
			return nullptr;
		}
	};

	// The sizes fit a floor of the near edge and a ceiling of the far one. From x 10 with width
	// 120 the far edge is 130, so columns 0 and 1 count; a point at 130 still takes one column,
	// while a point at 240 sits on a border and takes none.
	TEST(WorldRectToTileRect, OverlapTakesTheTileInAndBordersDoNot)
	{
		struct Case
		{
			fpRect rect;
			iRect tiles;
		};
		const Case cases[] = {
			{{0.0f, 0.0f, 120.0f, 120.0f}, {0, 0, 1, 1}},
			{{10.0f, 10.0f, 120.0f, 120.0f}, {0, 0, 2, 2}},
			{{130.0f, 250.0f, 0.0f, 0.0f}, {1, 2, 1, 1}},
			{{240.0f, 360.0f, 0.0f, 0.0f}, {2, 3, 0, 0}},
			{{-10.0f, 0.0f, 20.0f, 240.0f}, {-1, 0, 2, 2}},
			// A negative size spans the same tiles the other way round.
			{{240.0f, 240.0f, -120.0f, -120.0f}, {1, 1, 1, 1}},
		};
		for (const Case& c : cases)
			EXPECT_EQ(WorldRectToTileRect(c.rect), c.tiles) << c.rect.x << ";" << c.rect.y;
	}

	TEST(CollectTileColumn, TakesTheCentreColumnFromTopRowToBottomRow)
	{
		// The entry (9, 9) has to survive: the function appends to the list and does not clear it.
		std::vector<iVector2> list{{9, 9}};
		CollectTileColumn(list, 1, 250.0f, 100.0f, 40.0f, 140.0f);
		EXPECT_EQ(list, (std::vector<iVector2>{{9, 9}, {1, 0}, {1, 1}, {1, 2}}));
	}

	// The larger component of the direction picks the side, so (0.2, -1) goes up and (-1, 0.5)
	// goes left. The body's right and lower edges lie at 230, 10 short of the next tile, so the
	// strip has to reach over that gap.
	TEST_F(LevelSimulatorQueriesTest, BodyHitsOnlyTheStripJustBeyondItsLeadingEdge)
	{
		struct Case
		{
			fpVector2 direction;
			std::vector<iVector2> tiles;
		};
		// A 100 × 100 body at (130, 130): in tile (1, 1).
		const Case cases[] = {
			{{0.0f, 1.0f}, {{1, 2}}},
			{{0.2f, -1.0f}, {{1, 0}}},
			{{1.0f, 0.0f}, {{2, 1}}},
			{{-1.0f, 0.5f}, {{0, 1}}},
		};
		Fill(Rock);
		for (const Case& c : cases)
		{
			SCOPED_TRACE(c.direction.x);
			Simulator().calls.clear();
			TileDamageRequest request;
			request.damage = Pick();
			request.direction = c.direction;
			EXPECT_EQ(Simulator().DamageTilesAhead({130.0f, 130.0f, 100.0f, 100.0f}, request),
				TileDamageResult::Damaged);
			EXPECT_EQ(HitTiles(), c.tiles);
		}
		Fill(Open);
		TileDamageRequest down;
		down.direction = {0.0f, 1.0f};
		EXPECT_EQ(Simulator().DamageTilesAhead({130.0f, 130.0f, 100.0f, 100.0f}, down), TileDamageResult::NoTile);
	}

	TEST_F(LevelSimulatorQueriesTest, RectangleStopsAfterMaxTilesInRowOrder)
	{
		// The rectangle reaches from x 130 to 710 and y 130 to 250, so it covers columns 1 to 5 of
		// rows 1 and 2. Row 1 is used up before (1, 2) gets its turn.
		for (int32_t x = 1; x <= 5; ++x)
			Put(x, 1, Rock);
		Put(1, 2, Rock);
		TileAreaDamageRequest request = Area(Pick());
		request.direction = {2.0f, 0.0f};
		struct Case
		{
			int32_t maxTiles;
			std::vector<iVector2> tiles;
		};
		// A limit of 0 still lets one tile be hit.
		const Case cases[] = {
			{3, {{1, 1}, {2, 1}, {3, 1}}},
			{0, {{1, 1}}},
			{10, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {1, 2}}},
		};
		for (const Case& c : cases)
		{
			SCOPED_TRACE(c.maxTiles);
			Simulator().calls.clear();
			request.maxTiles = c.maxTiles;
			EXPECT_EQ(Simulator().DamageTilesInRect({130.0f, 130.0f, 580.0f, 120.0f}, request),
				TileDamageResult::Damaged);
			EXPECT_EQ(HitTiles(), c.tiles);
		}
		// Each hit lands on the point of the tile nearest the centre, in the
		// request's direction made unit length.
		const CapturingLevelSimulator::Call* first = CallFor({1, 1});
		ASSERT_NE(first, nullptr);
		// The rectangle's centre is (420, 190) and tile (1, 1) ends at x 240, so its nearest point
		// is (240, 190).
		EXPECT_EQ(first->request.hitPosition, (fpVector2{240.0f, 190.0f}));
		EXPECT_EQ(first->request.direction, (fpVector2{1.0f, 0.0f}));
	}

	TEST_F(LevelSimulatorQueriesTest, RectangleWithoutDirectionAimsFromTheAttackersTile)
	{
		Put(3, 3, Rock);
		Entity* attacker = game_.collection->GetBirthSimulator().SpawnEntity(
			InternString("ld_attacker"), {60.0f, 420.0f}, {1.0f, 0.0f});
		ASSERT_NE(attacker, nullptr);
		// The request leaves direction unset. The attacker at (60, 420) stands in tile (0, 3), in
		// the same row as the target (3, 3), so the aim comes out as plain right.
		TileAreaDamageRequest request = Area(Pick());
		request.sourceId = attacker->id;
		request.maxTiles = 5;
		Simulator().DamageTilesInRect({360.0f, 360.0f, 120.0f, 120.0f}, request);
		ASSERT_EQ(Simulator().calls.size(), 1u);
		EXPECT_EQ(Simulator().calls[0].request.direction, (fpVector2{1.0f, 0.0f}));
		EXPECT_EQ(Simulator().calls[0].request.sourceId, attacker->id);
		EXPECT_EQ(Simulator().calls[0].request.ownerId, attacker->id);
	}

	TEST_F(LevelSimulatorQueriesTest, CircleHitsTheTilesReachedStrictlyInside)
	{
		Fill(Rock);
		// Centred on a corner: the four tiles that share it.
		EXPECT_EQ(Simulator().DamageTilesInCircle({240.0f, 240.0f, 100.0f}, Area(Pick())), TileDamageResult::Damaged);
		EXPECT_EQ(HitTiles(), (std::vector<iVector2>{{1, 1}, {2, 1}, {1, 2}, {2, 2}}));
		// The corner (240, 240) of tile (2, 2) lies exactly 120 away (72, 96):
		// on the circle, not inside it.
		Simulator().calls.clear();
		Simulator().DamageTilesInCircle({168.0f, 144.0f, 120.0f}, Area(Pick()));
		const std::vector<iVector2> hit = HitTiles();
		EXPECT_EQ(std::count(hit.begin(), hit.end(), iVector2{2, 2}), 0);
		// Tile (2, 1) comes as close as (240, 144), 72 from the centre, and (1, 2) as close as
		// (168, 240), 96 away; both are under the radius of 120.
		EXPECT_EQ(std::count(hit.begin(), hit.end(), iVector2{2, 1}), 1);
		EXPECT_EQ(std::count(hit.begin(), hit.end(), iVector2{1, 2}), 1);
		EXPECT_EQ(Simulator().DamageTilesInCircle({240.0f, 240.0f, 0.0f}, Area(Pick())), TileDamageResult::NoTile);
	}

	TEST_F(LevelSimulatorQueriesTest, FalloffScalesTheDamageByTheDistanceOfTheHit)
	{
		Put(2, 1, Rock);
		DamageParameters damage = Pick();
		damage.amount = 4.0f;
		damage.percentAmount = 0.5f;
		TileAreaDamageRequest request = Area(damage);
		// The tile's nearest point (300, 120) lies half the radius away.
		for (const bool falloff : {true, false})
		{
			SCOPED_TRACE(falloff);
			Simulator().calls.clear();
			request.falloff = falloff;
			Simulator().DamageTilesInCircle({300.0f, 20.0f, 200.0f}, request);
			ASSERT_EQ(Simulator().calls.size(), 1u);
			const TileDamageRequest& hit = Simulator().calls[0].request;
			// The hit is 100 from the centre of a circle of radius 200, so falloff halves both the
			// flat and the percentage amount.
			EXPECT_FLOAT_EQ(hit.damage.amount, falloff ? 2.0f : 4.0f);
			EXPECT_FLOAT_EQ(hit.damage.percentAmount, falloff ? 0.25f : 0.5f);
			EXPECT_EQ(hit.hitPosition, (fpVector2{300.0f, 120.0f}));
			EXPECT_EQ(hit.direction, (fpVector2{0.0f, 1.0f}));
		}
	}

	// Tile (5, 2) starts at x 600. From x 60 a length of 300 ends at 360 and finds nothing, while
	// 1000 finds it and not the hard tile behind it. Going left, the ray leaves the layer at x 0
	// and reports column -1 as found: outside counts as hard.
	TEST_F(LevelSimulatorQueriesTest, RayFindsTheFirstHardTileOrRunsOut)
	{
		Put(5, 2, Hard);
		Put(6, 2, Hard);
		struct Case
		{
			const char* name;
			fpVector2 start;
			fpVector2 direction;
			float length;
			bool found;
			iVector2 tile;
		};
		const Case cases[] = {
			{"to the wall", {60.0f, 300.0f}, {1.0f, 0.0f}, 1000.0f, true, {5, 2}},
			{"ends before the wall", {60.0f, 300.0f}, {1.0f, 0.0f}, 300.0f, false, {}},
			{"leaves the layer", {60.0f, 300.0f}, {-1.0f, 0.0f}, 500.0f, true, {-1, 2}},
			{"starts in the wall", {620.0f, 300.0f}, {1.0f, 0.0f}, 10.0f, true, {5, 2}},
			{"zero direction", {60.0f, 300.0f}, {0.0f, 0.0f}, 1000.0f, false, {}},
			{"zero length", {60.0f, 300.0f}, {1.0f, 0.0f}, 0.0f, false, {}},
			{"negative length", {60.0f, 300.0f}, {1.0f, 0.0f}, -5.0f, false, {}},
		};
		for (const Case& c : cases)
		{
			SCOPED_TRACE(c.name);
			iVector2 tile{99, 99};
			EXPECT_EQ(Simulator().FindHardTileOnRay(c.start, c.direction, c.length, tile), c.found);
			if (c.found)
			{
				EXPECT_EQ(tile, c.tile);
			}
		}
	}

	TEST_F(LevelSimulatorQueriesTest, WalkStopsAtTheFirstHardTileOrTheEdge)
	{
		Put(4, 2, Diesel);
		iVector2 tile;
		EXPECT_EQ(Simulator().WalkUntilHardTile(tile, {0, 2}, {1, 0}), (iVector2{4, 2}));
		EXPECT_EQ(Simulator().WalkUntilHardTile(tile, {1, 2}, {-1, 0}), (iVector2{-1, 2}));
		// A zero step returns the start tile; walking on would never end.
		EXPECT_EQ(Simulator().WalkUntilHardTile(tile, {1, 2}, {0, 0}), (iVector2{1, 2}));
		EXPECT_EQ(tile, (iVector2{1, 2}));
	}

	TEST_F(LevelSimulatorQueriesTest, RectangleChecksAndSearchesItsSolidTiles)
	{
		Put(2, 1, Rock);
		Put(1, 2, Hard);
		iVector2 tile;
		EXPECT_TRUE(Simulator().FindSolidTileInRect({130.0f, 130.0f, 200.0f, 200.0f}, tile));
		// Columns first: (1, 2) comes before (2, 1).
		EXPECT_EQ(tile, (iVector2{1, 2}));
		EXPECT_FALSE(Simulator().FindSolidTileInRect({0.0f, 0.0f, 120.0f, 120.0f}, tile));
		TileDamageRequest request;
		request.damage = Pick();
		// The rectangle covers a rock and a hard tile, and one tile that the pick cannot damage is
		// enough to refuse the whole. A rectangle without solid tiles, as in the last check, is
		// accepted.
		EXPECT_FALSE(Simulator().CanDamageRect({130.0f, 130.0f, 200.0f, 200.0f}, request));
		EXPECT_TRUE(Simulator().CanDamageRect({250.0f, 130.0f, 50.0f, 50.0f}, request));
		EXPECT_TRUE(Simulator().CanDamageRect({0.0f, 0.0f, 120.0f, 120.0f}, request));
	}

	TEST_F(LevelSimulatorQueriesTest, MaterialFallsThroughTileObjectAndStaticSolid)
	{
		// Open tiles get an empty material here, otherwise the lookup would end at the tile and
		// not go on to objects and static solids.
		tileset_->tiles[Open].material = mapped_const_string_ref();
		Put(1, 0, Rock);
		LevelDefinition definition;
		Level().level.definition = &definition;
		EXPECT_EQ(Simulator().GetMaterialAt({180.0f, 60.0f}), InternString("ld_rock"));
		EXPECT_TRUE(Simulator().GetMaterialAt({60.0f, 60.0f}).empty());
		definition.staticSolidMaterial = InternString("ld_stone");
		game_.fakes.physics->PhysicsSimulator::CreateStaticSolids({{0.0f, 0.0f, 120.0f, 120.0f}});
		EXPECT_EQ(Simulator().GetMaterialAt({60.0f, 60.0f}), InternString("ld_stone"));
		// The crate lies over the static solid at the same point and wins, so objects are asked
		// before static solids.
		ASSERT_NE(game_.collection->GetBirthSimulator().SpawnEntity(
					  InternString("ld_crate"), {60.0f, 60.0f}, {1.0f, 0.0f}),
			nullptr);
		EXPECT_EQ(Simulator().GetMaterialAt({60.0f, 60.0f}), InternString("ld_wood"));
	}
}
