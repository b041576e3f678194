/*
 * Checks what hits do to level tiles: how many a tile takes, which are blocked, and what a break
 * leaves behind, releases or passes on to neighbours. Tests put tiles into a small 8 × 6 level,
 * sometimes bury an item in one, and strike them through the fixture's Hit. They then compare the
 * returned result with the cell, the flags, the tile's record and the calls noted by the fakes.
 * Damage between hits lives in a tile_damage entity, so counting those shows whether a tile is
 * partly broken. Loops over cases reset whatever the previous round left in the shared level.
 */
#include "Code/Game/Simulators/Level/LevelSimulatorFixture.h"
#include "Common/EntitySystem/Entity.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Entities/EmbeddedComponent.h"
#include "Game/Entities/TextureComponent.h"
#include "Game/Entities/TileDamageComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vek::test
{
	class LevelSimulatorDamageTest : public LevelSimulatorFixture
	{
	};

	TEST_F(LevelSimulatorDamageTest, HitCountsFollowTheDamageAndTheTile)
	{
		struct Case
		{
			const char* name;
			uint16_t kind;
			// 0 sets no limit of its own, so the count then comes from the damage.
			int32_t tileHitsMax;
			DamageParameters damage;
			int32_t expectedHits;
		};
		// Each variant starts from the plain Pick, which needs 10 hits on rock, and changes one
		// thing. A percentAmount of 0.25 takes a quarter per hit and so needs 4, while a reduction
		// of 9999 exceeds the health at once.
		DamageParameters totalHits = Pick();
		totalHits.totalHits = 3;
		DamageParameters reduction = Pick();
		reduction.reduction = 9999;
		reduction.reductionSet = true;
		DamageParameters percent = Pick();
		percent.percentAmount = 0.25f;
		DamageParameters ignoreSingle = Pick();
		ignoreSingle.ignoreSingleHit = true;
		DamageParameters resourceReduction = Pick();
		resourceReduction.resourceReduction = 7;
		const Case cases[] = {
			{"plain Health 10", Rock, 0, Pick(), 10},
			{"TotalHits 3", Rock, 0, totalHits, 3},
			{"Reduction 9999", Rock, 0, reduction, 1},
			{"TileHitsMax 4", Rock, 4, Pick(), 4},
			{"PercentAmount 0.25", Rock, 0, percent, 4},
			{"ResourceReduction without a resource", Rock, 0, resourceReduction, 10},
			{"SingleHit", Single, 0, Pick(), 1},
			{"SingleHit ignores PercentAmount", Single, 0, percent, 1},
			{"IgnoreSingleHit", Single, 0, ignoreSingle, 10},
		};
		// The layer source keeps a pointer to the patch, so it is declared outside the loop and
		// only its value changes between cases.
		LevelDefinition::Patch patch;
		for (const Case& c : cases)
		{
			SCOPED_TRACE(c.name);
			patch.tileHitsMax = c.tileHitsMax;
			layer_->sources.clear();
			layer_->sources.push_back(LayerSource{&patch, nullptr, {0, 0}, iRect{0, 0, 8, 6}, "p"});
			// The previous case broke this tile, so it has to be put back.
			Put(2, 2, c.kind);
			EXPECT_EQ(HitsToBreak({2, 2}, c.damage), c.expectedHits);
			EXPECT_FALSE(Level().IsSolidTile(2, 2));
			// The top bit marks a cell as damaged while hits are pending; it must be gone once the
			// tile has broken.
			EXPECT_EQ(CellAt(2, 2) & 0x8000, 0);
		}
	}

	// The two switches differ: quietBlock still gives the weak feedback but with an empty cue,
	// while silent gives no feedback at all.
	TEST_F(LevelSimulatorDamageTest, TooHardTileIsBlockedWithTheWeakCueAndNothingChanged)
	{
		struct Case
		{
			bool quietBlock;
			bool silent;
			int32_t feedbackCount;
			const char* cue;
		};
		const Case cases[] = {{false, false, 1, "ld_weak"}, {true, false, 1, ""}, {false, true, 0, ""}};
		for (const Case& c : cases)
		{
			SCOPED_TRACE(c.cue);
			game_.fakes.effect->feedback.clear();
			Put(1, 1, Hard);
			EXPECT_EQ(Hit({1, 1}, Pick(2), {1.0f, 0.0f}, 0, c.quietBlock, c.silent), TileDamageResult::Blocked);
			// An assertion that stops the test, because the checks below index the first entry.
			ASSERT_EQ(static_cast<int32_t>(game_.fakes.effect->feedback.size()), c.feedbackCount);
			if (c.feedbackCount > 0)
			{
				EXPECT_TRUE(game_.fakes.effect->feedback[0].weak);
				EXPECT_EQ(game_.fakes.effect->feedback[0].cue, c.cue);
			}
			// No damage bit, the same flags and no damage entity: a blocked hit leaves no trace on
			// the tile.
			EXPECT_EQ(CellAt(1, 1), Hard);
			EXPECT_EQ(FlagsAt(1, 1), 0x01);
			EXPECT_EQ(Count("tile_damage"), 0);
		}
	}

	TEST_F(LevelSimulatorDamageTest, DamagedTileKeepsItsHealthOnOneEntityWithCrackAndCue)
	{
		Put(3, 3, Rock);
		EXPECT_EQ(Hit({3, 3}, Pick()), TileDamageResult::Damaged);
		EXPECT_EQ(Hit({3, 3}, Pick()), TileDamageResult::Damaged);
		EXPECT_EQ(Count("tile_damage"), 1);
		// Two hits of a tenth each leave 1 - 2 × 0.1 = 0.8, kept on one entity that the second hit
		// reuses.
		EXPECT_NEAR(HealthOf({3, 3}), 0.8f, 1e-5f);
		EXPECT_EQ(CellAt(3, 3), Rock | 0x8000);
		ASSERT_EQ(game_.fakes.effect->feedback.size(), 2u);
		EXPECT_FALSE(game_.fakes.effect->feedback[1].weak);
		EXPECT_EQ(game_.fakes.effect->feedback[1].cue, "ld_hit");
		EXPECT_FLOAT_EQ(game_.fakes.effect->feedback[1].pitch, 1.0f);
		// The tile's record holds the id of its damage entity, which is how a later hit finds the
		// health again.
		const TileDamageComponent* damage = Level().entitySystem.GetComponent<TileDamageComponent>(
			Simulator().GetTileRecord({3, 3}).damageEntityId);
		ASSERT_NE(damage, nullptr);
		// Two pictures: 2 × 0.8 picks the second, and the entity's picture
		// shows it.
		EXPECT_EQ(damage->crackTexture.ToStdString(), "ld_crack1");
		ASSERT_NE(damage->texture, nullptr);
		EXPECT_EQ(damage->texture->textureName.ToStdString(), "ld_crack1");
	}

	TEST_F(LevelSimulatorDamageTest, OnlySingleHitDamageHurtsOnlySingleHitTiles)
	{
		DamageParameters damage = Pick();
		damage.onlySingleHit = true;
		Put(1, 1, Rock);
		Put(2, 1, Single);
		EXPECT_EQ(Hit({1, 1}, damage), TileDamageResult::Blocked);
		EXPECT_EQ(Hit({2, 1}, damage), TileDamageResult::Destroyed);
	}

	// Two hits give two warnings, so the message is not limited to the first. Health ends at 0.8
	// as with a plain Pick, which shows that the amount of 5 had no effect.
	TEST_F(LevelSimulatorDamageTest, AmountIsWarnedOfOnEveryHitAndIgnored)
	{
		DamageParameters damage = Pick();
		damage.amount = 5.0f;
		Put(1, 1, Rock);
		EXPECT_EQ(Hit({1, 1}, damage), TileDamageResult::Damaged);
		EXPECT_EQ(Hit({1, 1}, damage), TileDamageResult::Damaged);
		EXPECT_EQ(log_.CountContaining("WARNING"), 2u);
		EXPECT_EQ(log_.CountContaining("TileDamage.Amount not supported."), 2u);
		EXPECT_NEAR(HealthOf({1, 1}), 0.8f, 1e-5f);
	}

	TEST_F(LevelSimulatorDamageTest, BuriedItemGivesItsHitSoundRisingWithDamage)
	{
		Put(1, 1, Rock);
		Bury(1, 1, "ld_pebble");
		DamageParameters damage = Pick();
		damage.totalHits = 4;
		Hit({1, 1}, damage);
		Hit({1, 1}, damage);
		ASSERT_EQ(game_.fakes.effect->feedback.size(), 2u);
		EXPECT_EQ(game_.fakes.effect->feedback[0].cue, "ld_pebble_hit");
		// The pitch rises by 0.6 times the damage done so far: a quarter gives 0.65 + 0.15 = 0.80
		// and a half gives 0.95.
		EXPECT_FLOAT_EQ(game_.fakes.effect->feedback[0].pitch, 0.65f + 0.25f * 0.6f);
		EXPECT_FLOAT_EQ(game_.fakes.effect->feedback[1].pitch, 0.65f + 0.5f * 0.6f);
	}

	// Ore in the rock throws its own debris and bursts as itself; the rock
	// around it speaks for a buried thing of no known material.
	TEST_F(LevelSimulatorDamageTest, HitsAndBreaksShowTheMaterialOfTheBuriedItem)
	{
		struct Case
		{
			const char* name;
			const char* buried;
			const char* expected;
		};
		const Case cases[] = {
			{"nothing buried", nullptr, "ld_rock"},
			{"ore of a known material", "ld_copper", "ld_copper"},
			{"ore of an unknown material", "ld_odd_ore", "ld_rock"},
			{"buried item without a material", "ld_pebble", "ld_rock"},
		};
		for (const Case& c : cases)
		{
			SCOPED_TRACE(c.name);
			game_.fakes.effect->feedback.clear();
			game_.fakes.effect->materialEffects.clear();
			// The hard tile covers the blocked hit, the rock beside it the damaging and the
			// breaking one. Together they give three feedback entries but a single burst, as only
			// one tile breaks.
			Put(1, 1, Hard);
			Put(2, 1, Rock);
			if (c.buried != nullptr)
			{
				Bury(1, 1, c.buried);
				Bury(2, 1, c.buried);
			}
			EXPECT_EQ(Hit({1, 1}, Pick()), TileDamageResult::Blocked);
			DamageParameters damage = Pick();
			damage.totalHits = 2;
			EXPECT_EQ(Hit({2, 1}, damage), TileDamageResult::Damaged);
			EXPECT_EQ(Hit({2, 1}, damage), TileDamageResult::Destroyed);
			ASSERT_EQ(game_.fakes.effect->feedback.size(), 3u);
			EXPECT_TRUE(game_.fakes.effect->feedback[0].weak);
			for (const auto& feedback : game_.fakes.effect->feedback)
				EXPECT_EQ(feedback.material, c.expected);
			ASSERT_EQ(game_.fakes.effect->materialEffects.size(), 1u);
			EXPECT_EQ(game_.fakes.effect->materialEffects[0].material, c.expected);
			// Removes the buried entries, which would otherwise carry over into the next case.
			Level().tileTable.clear();
		}
	}

	TEST_F(LevelSimulatorDamageTest, FissureOpensOnlyTowardsAnOpenOrCrackedSide)
	{
		struct Case
		{
			const char* name;
			// Orientation bits combined with the tile's kind; 0x0800 flips it left to right.
			uint16_t mirror;
			uint16_t neighbourKind;
			bool crackNeighbour;
			// With 0 the side is not examined, so even a solid neighbour does not stop the damage.
			EntityId source;
			bool expected;
		};
		// The hit moves left: it comes through the right side.
		const Case cases[] = {
			{"open right side", 0, Open, false, 7, true},
			{"solid right side", 0, Rock, false, 7, false},
			{"cracked fissure on the right", 0, FissureRock, true, 7, true},
			{"uncracked fissure on the right", 0, FissureRock, false, 7, false},
			{"no source hurts regardless", 0, Rock, false, 0, true},
			{"mirrored: the fissure faces left", 0x0800, Open, false, 7, false},
		};
		for (const Case& c : cases)
		{
			SCOPED_TRACE(c.name);
			// Drops the records of the previous case, so that a crack made there cannot count as
			// an open side here.
			Level().tileEntities.clear();
			Put(2, 2, FissureRock, c.mirror);
			Put(3, 2, c.neighbourKind);
			if (c.crackNeighbour)
				Hit({3, 2}, Pick());
			TileDamageRequest request;
			request.damage = Pick();
			// The fissure tile is at column 2 and is hit moving left, so the side that matters is
			// the neighbour at column 3.
			request.direction = {-0.6f, 0.0f};
			request.sourceId = c.source;
			EXPECT_EQ(Simulator().CanDamageTile({2, 2}, request), c.expected);
		}
	}

	// The two bits act independently: 0x0800 swaps left and right, 0x1000 swaps above and below,
	// and 0x1800 does both.
	TEST(OrientFissureFlags, MirroringSwapsOpposedSides)
	{
		EXPECT_EQ(OrientFissureFlags(FissureRight | FissureAbove, 0), FissureRight | FissureAbove);
		EXPECT_EQ(OrientFissureFlags(FissureRight | FissureAbove, 0x0800), FissureLeft | FissureAbove);
		EXPECT_EQ(OrientFissureFlags(FissureRight | FissureAbove, 0x1000), FissureRight | FissureBelow);
		EXPECT_EQ(OrientFissureFlags(FissureLeft | FissureBelow, 0x1800), FissureRight | FissureAbove);
	}

	TEST_F(LevelSimulatorDamageTest, BreakingClearsTheTileAndQueuesRegrowth)
	{
		Put(4, 2, Regrowing);
		// Cells are stored row by row, so tile (4, 2) in a level 8 wide is index 2 × 8 + 4 = 20.
		// The extra flag shows later that a break clears them all.
		Level().tileFlags.GetCells()[2 * 8 + 4] |= 0x40;
		Simulator().GetTileRecord({4, 2});
		// Starts with a region already marked, to show that the break extends it and does not
		// replace it.
		Level().dirtyTiles = iRect{1, 1, 1, 1};
		UpdateContext time{2.0f, 2.0};
		// Sets the simulator's clock to 2, from which the regrowth time is counted.
		Simulator().Update(time);
		const EntityId decal =
			game_.collection->GetBirthSimulator().SpawnEntity(InternString("ld_decal"), {0.0f, 0.0f}, {1.0f, 0.0f})->id;
		// A decal listed in the tile's record belongs to the tile and has to disappear with it.
		Simulator().GetTileRecord({4, 2}).decalIds.push_back(decal);

		EXPECT_EQ(Hit({4, 2}, Pick(), {1.0f, 0.0f}, 0), TileDamageResult::Destroyed);
		EXPECT_EQ(FlagsAt(4, 2), 0);
		// The cell keeps its kind after the break; the cleared flags are what make the tile
		// absent, as the last hit's NoTile confirms.
		EXPECT_EQ(CellAt(4, 2), Regrowing);
		EXPECT_EQ(Count("tile_damage"), 0);
		EXPECT_EQ(Level().entitySystem.GetComponent<Entity>(decal), nullptr);
		EXPECT_EQ(Level().tileEntities.count(2 * 8 + 4), 0u);
		// The smallest rectangle around (1, 1) and (4, 2): columns 1 to 4 and rows 1 to 2, so 4
		// wide and 2 high.
		EXPECT_EQ(Level().dirtyTiles, (iRect{1, 1, 4, 2}));
		EXPECT_EQ(Level().dirtyTilesSecond, (iRect{4, 2, 1, 1}));
		ASSERT_EQ(Level().timedTileEvents.size(), 1u);
		// The break happened at clock 2, so regrowth is due 5 later.
		EXPECT_FLOAT_EQ(Level().timedTileEvents[0].time, 7.0f);
		EXPECT_EQ(game_.fakes.fow->dugTiles, (std::vector<iVector2>{{4, 2}}));
		ASSERT_EQ(game_.fakes.effect->materialEffects.size(), 1u);
		// The centre of the tile: 4 × 120 + 60 = 540 and 2 × 120 + 60 = 300.
		EXPECT_EQ(game_.fakes.effect->materialEffects[0].position, (fpVector2{540.0f, 300.0f}));
		EXPECT_EQ(Hit({4, 2}, Pick()), TileDamageResult::NoTile);
	}

	TEST_F(LevelSimulatorDamageTest, DieselTileDropsAnOrbByThePlayersChance)
	{
		// A chance of 1 makes the drop certain, so a single orb after two hits shows that the
		// other kind of tile gives none.
		game_.fakes.player->dieselOrbChance = 1.0f;
		Put(1, 1, Diesel);
		Put(2, 1, Regrowing);
		Hit({1, 1}, Pick(2));
		Hit({2, 1}, Pick(2));
		ASSERT_EQ(game_.fakes.drop->orbs.size(), 1u);
		EXPECT_EQ(game_.fakes.drop->orbs[0].diesel, 1);
		EXPECT_EQ(game_.fakes.drop->orbs[0].position, (fpVector2{180.0f, 180.0f}));
	}

	TEST_F(LevelSimulatorDamageTest, BuriedResourceIsReleasedOnceOrDoubled)
	{
		for (const bool doubled : {false, true})
		{
			SCOPED_TRACE(doubled);
			if (doubled)
				game_.persistent->upgrades.SetTier(InternString("backpack.double_resources"), 1, true);
			// A row of its own each time, to tell this tile's entities apart.
			const int32_t row = doubled ? 1 : 3;
			// The centre of the row, 420 for row 3 and 180 for row 1, by which the released
			// entities are recognised.
			const float y = 120.0f * static_cast<float>(row) + 60.0f;
			Put(2, row, Rock);
			Bury(2, row, "ld_ore");
			DamageParameters damage = Pick();
			damage.reduction = 9999;
			EXPECT_EQ(Hit({2, row}, damage), TileDamageResult::Destroyed);
			std::vector<fpVector2> positions;
			const ComponentListHandle all = Level().entitySystem.GetAll<EmbeddedComponent>();
			for (const auto& entry : *all)
			{
				const auto& embedded = static_cast<const EmbeddedComponent&>(*entry.component);
				// Entities released in the first round are still in the level and lie in the other
				// row.
				if (embedded.owner->position.y != y)
					continue;
				EXPECT_EQ(embedded.tilePosition, (iVector2{2, row}));
				positions.push_back(embedded.owner->position);
			}
			// Sorted by x, so the check does not depend on the order in which the components are
			// listed. One item lies at the tile's centre, 300; two lie 30 to each side of it.
			std::sort(positions.begin(), positions.end(), [](fpVector2 a, fpVector2 b) { return a.x < b.x; });
			const std::vector<fpVector2> expected = doubled ? std::vector<fpVector2>{{270.0f, y}, {330.0f, y}}
															: std::vector<fpVector2>{{300.0f, y}};
			EXPECT_EQ(positions, expected);
			EXPECT_EQ(CellAt(2, row), Rock);
			EXPECT_EQ(FlagsAt(2, row), 0);
			// The buried entry is gone with the tile, so a later hit finds nothing more to
			// release.
			EXPECT_TRUE(Level().tileTable.find(iVector2{2, row}) == Level().tileTable.end());
		}
	}

	TEST_F(LevelSimulatorDamageTest, ResourceTileBlastsItsNeighboursInCrossOrder)
	{
		// Fills the whole level, so each place the blast could reach holds a tile and the unbroken
		// diagonal at (4, 4) means something.
		for (int32_t x = 0; x < 8; ++x)
			for (int32_t y = 0; y < 6; ++y)
				Put(x, y, Rock);
		Bury(3, 3, "ld_ore");
		DamageParameters damage = Pick();
		damage.reduction = 9999;
		damage.resourceExploder = 2;
		EXPECT_EQ(Hit({3, 3}, damage), TileDamageResult::Destroyed);
		// Nearest tiles first: the four at distance 1, then the four at distance 2, with y growing
		// downwards.
		const std::vector<iVector2> cross = {{4, 3}, {2, 3}, {3, 4}, {3, 2}, {5, 3}, {1, 3}, {3, 5}, {3, 1}};
		for (const iVector2& tile : cross)
			EXPECT_FALSE(Level().IsSolidTile(tile.x, tile.y)) << tile.x << ";" << tile.y;
		EXPECT_TRUE(Level().IsSolidTile(4, 4));
		// Breaking order: the direct hit, then the blast right, left, down, up.
		ASSERT_EQ(game_.fakes.fow->dugTiles.size(), 9u);
		// The first entry is the directly hit tile, so the comparison starts after it.
		EXPECT_EQ(std::vector<iVector2>(game_.fakes.fow->dugTiles.begin() + 1, game_.fakes.fow->dugTiles.end()),
			cross);
	}

	TEST_F(LevelSimulatorDamageTest, ExploderFateWidensTheBlastAndCopiesNeverDropWater)
	{
		game_.persistent->upgrades.SetTier(InternString("pressurebomb.water_pickup"), 1, true);
		// The damage sets no exploder reach here, so the player's flag alone opens the tiles one
		// step away and leaves (5, 0) standing.
		game_.fakes.player->resourceExploder = true;
		for (int32_t x = 0; x < 8; ++x)
			Put(x, 0, Rock);
		Bury(3, 0, "ld_ore");
		DamageParameters damage = Pick();
		damage.reduction = 9999;
		damage.damageType = InternString("pressure_bomb");
		EXPECT_EQ(Hit({3, 0}, damage), TileDamageResult::Destroyed);
		EXPECT_FALSE(Level().IsSolidTile(4, 0));
		EXPECT_FALSE(Level().IsSolidTile(2, 0));
		EXPECT_TRUE(Level().IsSolidTile(5, 0));
		// Only the direct hit drew for water.
		ASSERT_EQ(game_.fakes.drop->orbs.size(), 1u);
		EXPECT_EQ(game_.fakes.drop->orbs[0].water, 1);
	}

	TEST_F(LevelSimulatorDamageTest, SnakeTileSpreadsOnlyBelowTwoThirds)
	{
		Put(2, 2, Snake);
		Put(3, 2, Snake);
		Put(2, 3, Rock);
		// Still above 2/3 after a quarter: no spread.
		DamageParameters quarter = Pick();
		quarter.totalHits = 4;
		EXPECT_EQ(Hit({2, 2}, quarter), TileDamageResult::Damaged);
		// HealthOf gives -1 for a tile that has no damage of its own yet.
		EXPECT_FLOAT_EQ(HealthOf({3, 2}), -1.0f);
		// Below it the snake neighbour takes the hit with twice the count (3).
		EXPECT_EQ(Hit({2, 2}, Pick()), TileDamageResult::Damaged);
		// The second hit takes a third from 0.75 and leaves about 0.42, below 2/3. The neighbour
		// is hit with a count of 6 and so loses 1/6, while the rock below stays untouched.
		EXPECT_NEAR(HealthOf({3, 2}), 1.0f - 1.0f / 6.0f, 1e-5f);
		EXPECT_FLOAT_EQ(HealthOf({2, 3}), -1.0f);
		EXPECT_TRUE(Level().levelList.empty());
		// Breaking it chains the neighbour for the crumble pass.
		DamageParameters finish = Pick();
		finish.reduction = 9999;
		EXPECT_EQ(Hit({2, 2}, finish), TileDamageResult::Destroyed);
		// The neighbour is only listed by the break.
		EXPECT_EQ(Level().levelList, (std::vector<iVector2>{{3, 2}}));
	}

	TEST_F(LevelSimulatorDamageTest, MissingDamageTypeBlocksTheHitWithNothingChanged)
	{
		// The damage entity cannot be spawned now, so the hit has nowhere to keep the tile's
		// health and must leave the cell without its damage bit.
		birth_->refuse = true;
		Put(1, 1, Rock);
		EXPECT_EQ(Hit({1, 1}, Pick(), {1.0f, 0.0f}, 0, false, true), TileDamageResult::Blocked);
		EXPECT_EQ(CellAt(1, 1), Rock);
		EXPECT_EQ(FlagsAt(1, 1), 0x01);
	}

	TEST_F(LevelSimulatorDamageTest, LevelWithoutForegroundHasNoTiles)
	{
		Put(1, 1, Rock);
		// The tile was put in place beforehand, so NoTile and a hit count of 0 come from the
		// missing layer and not from an empty cell.
		Level().level.foregroundIndex = -1;
		EXPECT_EQ(Hit({1, 1}, Pick()), TileDamageResult::NoTile);
		EXPECT_EQ(Simulator().GetTileHits({1, 1}).hits, 0);
	}
}
