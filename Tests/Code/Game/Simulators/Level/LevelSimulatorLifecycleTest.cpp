/*
 * Checks what the level simulator does over a level's life apart from single hits: building the
 * flag grid, regrowing dug tiles, crumbling listed ones, filing buried items and decals, and
 * deciding whether a cave is finished. Tests set up tiles, lists or entities by hand, call one
 * step of that life and compare the level's state afterwards. Time moves only through Step and
 * Update, so regrowth and crumbling can be worked out exactly. The cave tests first name a
 * definition and a persistent record with PlayCave, and the counter suite adds an achievement
 * system started for each test.
 */
#include "Code/Game/Simulators/Level/LevelSimulatorFixture.h"
#include "Common/Definitions/AchievementDefinition.h"
#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Entities/BossColossusComponent.h"
#include "Game/Entities/DoorComponent.h"
#include "Game/Entities/EmbeddedComponent.h"
#include "Game/Entities/InteractableComponent.h"
#include "Game/Entities/TileDecalComponent.h"
#include "Game/Simulators/Story/ScriptSimulator.h"
#include "Game/State/Persistent.h"
#include "Support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace vek::test
{
	class LevelSimulatorLifecycleTest : public LevelSimulatorFixture
	{
	protected:
		// A new simulator over the layer as it stands, as a level start
		// builds one.
		std::unique_ptr<CapturingLevelSimulator> Rebuild()
		{
			// The fixture's own simulator lives on beside this one. Both work on the same level
			// state, so the flag grid made here replaces the earlier one.
			return std::make_unique<CapturingLevelSimulator>(*game_.collection, *game_.world);
		}
		// Goes through the real birth simulator, unlike MakeBare. The default position is the
		// centre of tile (0, 0), which is open unless a test fills it.
		Entity& Spawn(const char* type, fpVector2 position = {60.0f, 60.0f})
		{
			Entity* entity =
				game_.collection->GetBirthSimulator().SpawnEntity(InternString(type), position, {1.0f, 0.0f});
			EXPECT_NE(entity, nullptr) << type;
			return *entity;
		}
		// An entity of one component alone, made past the type's own checks;
		// set runs before its components arrive.
		template<class Component>
		EntityId MakeBare(const char* name, int32_t spawnState, const std::function<void(Entity&)>& set = {})
		{
			// Made once for each Component type and kept with the name of the first call, so calls
			// for the same component have to pass the same name.
			static const EntityDefinition definition = [name] {
				EntityDefinition made;
				made.name = InternString(name);
				made.components.Set(0);
				made.components.Set(Component::ComponentTypeIndex);
				made.records.push_back({Component::ComponentTypeIndex, nullptr});
				return made;
			}();
			EntitySystem& system = Level().entitySystem;
			system.lastId = system.lastId + 1;
			Entity& entity = *system.CreateComponents(system.lastId, definition);
			entity.spawnState = spawnState;
			if (set)
				set(entity);
			// Announces the finished entity to those listening for new components. The spawn state
			// and whatever set filled in must be in place by now, because a listener may decide by
			// them, as the filing of restored decals does.
			system.FireComponentsAdded(entity);
			return entity.id;
		}
		// Only counted.
		EntityId Colossus() { return MakeBare<BossColossusComponent>("ld_boss", 1); }
		// A decal entity as a snapshot brings it back (or, with restored
		// false, as a spawn makes it).
		EntityId Decal(fpVector2 position, fpVector2 offset, bool restored)
		{
			return MakeBare<TileDecalComponent>("ld_restored_decal", restored ? 2 : 1, [&](Entity& entity) {
				entity.position = position;
				// The component can be reached here because CreateComponents has already made it;
				// only its announcement is still to come.
				entity.GetComponentIfPresent<TileDecalComponent>()->offset = offset;
			});
		}
		void Despawn(EntityId id) { Level().entitySystem.RemoveEntity(id); }
		// The level is a challenge cave of this definition.
		void PlayCave(const LevelDefinition& cave)
		{
			// Keeps the address, not a copy, so the definition must live as long as the level uses
			// it. The tests hold it in a local variable.
			Level().level.definition = &cave;
			game_.persistent->level = InternString("ld_cave");
		}
		bool CaveCompleted() { return game_.persistent->GetLevelData("ld_cave").completed; }
	};

	TEST_F(LevelSimulatorLifecycleTest, FlagGridIsBuiltFromTheForegroundLayer)
	{
		LevelDefinition definition;
		// Equals the hardness of Bedrock, so that kind gets the extra flag 0x40 while Rock, at 1,
		// does not.
		definition.minimapBedrockHardness = 50;
		Level().level.definition = &definition;
		struct Case
		{
			iVector2 tile;
			uint16_t cell;
			uint8_t flags;
		};
		// Solid gives 0x01, cell bit 0x2000 gives 0x04 and 0x4000 gives 0x08, so Rock | 0x4000
		// becomes 0x09. With both bits set (0x6000) only 0x04 is expected: the first bit wins over
		// the second.
		const Case cases[] = {
			{{0, 0}, Rock, 0x01},
			{{1, 0}, Bedrock, 0x41},
			{{2, 0}, Open | 0x2000, 0x04},
			{{3, 0}, Rock | 0x4000, 0x09},
			{{4, 0}, Open | 0x6000, 0x04},
			{{5, 0}, Open, 0x00},
		};
		// Written straight into the layer, since Put would also set the flags that the rebuild is
		// meant to produce.
		for (const Case& c : cases)
			layer_->cells[std::size_t(c.tile.y * 8 + c.tile.x)] = c.cell;
		// A wrong size on purpose, so the 8 by 6 grid below must come from the layer.
		Level().tileFlags.Resize({2, 2});
		Rebuild();
		ASSERT_EQ(Level().tileFlags.GetWidth(), 8);
		ASSERT_EQ(Level().tileFlags.GetHeight(), 6);
		for (const Case& c : cases)
			EXPECT_EQ(FlagsAt(c.tile.x, c.tile.y), c.flags) << c.tile.x;
	}

	TEST_F(LevelSimulatorLifecycleTest, LevelWithoutForegroundGetsAnEmptyGridAndNoTileWork)
	{
		Fill(Regrowing);
		// An index of -1 means that the level has no foreground layer, although the filled layer
		// is still in the list.
		Level().level.foregroundIndex = -1;
		auto simulator = Rebuild();
		EXPECT_EQ(Level().tileFlags.GetCellCount(), 0u);
		simulator->RegrowInitialTiles();
		simulator->RebuildTileDecals();
		Level().collisionList = {{1, 1}};
		simulator->Update(UpdateContext{0.5f, 0.0});
		EXPECT_TRUE(simulator->calls.empty());
		// The listed tile is discarded without a hit, so the list does not keep entries that no
		// layer can answer for.
		EXPECT_TRUE(Level().collisionList.empty());
	}

	TEST_F(LevelSimulatorLifecycleTest, DugTileRegrowsWhenItsTimeHasCome)
	{
		tileset_->tiles[Regrowing].regenTime = 3.0f;
		Put(2, 2, Regrowing);
		// Moves the clock off zero first. The tile is dug at 10 with a regrowth time of 3, so it
		// is due at 13: still open at 11 and 12, solid after the third step.
		Step(10.0f);
		EXPECT_EQ(Hit({2, 2}, Pick()), TileDamageResult::Destroyed);
		// An extra flag on the open tile; the plain 0x01 expected after regrowth shows that it is
		// cleared.
		Level().tileFlags.GetCells()[2 * 8 + 2] |= 0x02;
		// Forgets the area marked by the digging, so the rectangles checked below come from the
		// regrowth alone.
		Level().dirtyTiles = Level().dirtyTilesSecond = iRect{};
		Step(1.0f);
		Step(1.0f);
		EXPECT_FALSE(Level().IsSolidTile(2, 2));
		Step(1.0f);
		EXPECT_EQ(FlagsAt(2, 2), 0x01);
		EXPECT_EQ(Level().dirtyTiles, (iRect{2, 2, 1, 1}));
		EXPECT_EQ(Level().dirtyTilesSecond, (iRect{2, 2, 1, 1}));
		EXPECT_TRUE(Level().timedTileEvents.empty());
	}

	TEST_F(LevelSimulatorLifecycleTest, MissingMaterialIsAnErrorAndTheTileRegrowsAnyway)
	{
		tileset_->tiles[Regrowing].material = InternString("ld_no_such_material");
		Put(2, 2, Regrowing);
		EXPECT_EQ(Hit({2, 2}, Pick()), TileDamageResult::Destroyed);
		Step(5.0f);
		EXPECT_TRUE(Level().IsSolidTile(2, 2));
		// The missing material is reported once over the whole course, and neither the break nor
		// the regrowth is stopped by it.
		EXPECT_EQ(log_.CountContaining("' not found."), 1u);
	}

	TEST_F(LevelSimulatorLifecycleTest, NothingRegrowsOrCrumblesDuringACutscene)
	{
		Put(2, 2, Regrowing);
		Put(4, 4, Rock);
		EXPECT_EQ(Hit({2, 2}, Pick()), TileDamageResult::Destroyed);
		Level().collisionList = {{4, 4}};
		// Drops the record of the hit above, leaving only what the updates do.
		Simulator().calls.clear();
		game_.fakes.script->playerInputFrozen = true;
		Step(10.0f);
		// Frozen time is not made up later. The clock stays at 0, so the five seconds after the
		// cutscene are just what the tile's regrowth time of 5 needs.
		EXPECT_EQ(Simulator().GetClock(), 0.0);
		EXPECT_FALSE(Level().IsSolidTile(2, 2));
		EXPECT_TRUE(Simulator().calls.empty());
		game_.fakes.script->playerInputFrozen = false;
		Step(5.0f);
		EXPECT_TRUE(Level().IsSolidTile(2, 2));
		// The listed tile is ordinary rock, so being in the list is what gets it hit, not its
		// kind.
		EXPECT_EQ(HitTiles(), (std::vector<iVector2>{{4, 4}}));
	}

	TEST_F(LevelSimulatorLifecycleTest, SinkingTileLastsOneOverSinkDpsSeconds)
	{
		struct Case
		{
			const char* name;
			float sinkDps;
			float dt;
			int32_t expectedTotalHits;
			int32_t updatesToBreak;
		};
		// The hit count is 1 / (sinkDps * dt), cut to a whole number: 1 / (2 / 60) is 30. A rate
		// of 0 cannot be divided by and is taken as a single hit.
		const Case cases[] = {
			{"SinkDPS 2 at 60 steps a second", 2.0f, 1.0f / 60.0f, 30, 30},
			{"SinkDPS 0 breaks at once", 0.0f, 1.0f / 60.0f, 1, 1},
			// 1 / (100 / 60) truncates to 0: the tile's own 10 hits count.
			{"below one hit", 100.0f, 1.0f / 60.0f, 0, 10},
		};
		for (const Case& c : cases)
		{
			SCOPED_TRACE(c.name);
			tileset_->tiles[Sinking].sinkDps = c.sinkDps;
			Put(3, 3, Sinking);
			Level().collisionList = {{3, 3}};
			Simulator().calls.clear();
			int32_t updates = 0;
			// The entry leaves the list once its tile is broken, which ends the loop. The limit of
			// 100 stops a tile that never breaks from hanging the test.
			while (!Level().collisionList.empty() && updates < 100)
			{
				Simulator().Update(UpdateContext{c.dt, 0.0});
				++updates;
			}
			EXPECT_EQ(updates, c.updatesToBreak);
			EXPECT_FALSE(Level().IsSolidTile(3, 3));
			ASSERT_FALSE(Simulator().calls.empty());
			const TileDamageRequest& request = Simulator().calls[0].request;
			EXPECT_EQ(request.damage.totalHits, c.expectedTotalHits);
			// Well above the hardest tile of the test set (50), so hardness does not keep a listed
			// tile from crumbling.
			EXPECT_EQ(request.damage.tileHardness, 99999);
			EXPECT_TRUE(request.damage.ignoreSingleHit);
			EXPECT_EQ(request.sourceId, 0u);
			// The centre of tile (3, 3), 3 * 120 + 60 on both axes. Source 0 means that no entity
			// is credited with the hit.
			EXPECT_EQ(request.hitPosition, (fpVector2{420.0f, 420.0f}));
		}
	}

	TEST_F(LevelSimulatorLifecycleTest, TinySinkStepClampsTheHitCountInsteadOfOverflowing)
	{
		// The rate times the step is about 1e-40, so its inverse is around 1e40, far outside the
		// range of int32_t. Converting that without a clamp would be undefined behaviour.
		tileset_->tiles[Sinking].sinkDps = 1e-20f;
		Put(3, 3, Sinking);
		Level().collisionList = {{3, 3}};
		Step(1e-20f);
		ASSERT_EQ(Simulator().calls.size(), 1u);
		EXPECT_EQ(Simulator().calls[0].request.damage.totalHits, INT_MAX);
		// One hit out of so many leaves the tile standing, so it stays listed for the next update.
		EXPECT_EQ(Level().collisionList.size(), 1u);
	}

	TEST_F(LevelSimulatorLifecycleTest, CrumbleListsDropOpenTilesAndWalkFromTheEnd)
	{
		// Two crumble hits each at this step.
		tileset_->tiles[Sinking].sinkDps = 1.0f;
		Put(1, 1, Sinking);
		Put(2, 1, Sinking);
		// (5, 5) is open. It is dropped without a hit, while the two sinking tiles remain for a
		// second step.
		Level().collisionList = {{1, 1}, {5, 5}, {2, 1}};
		Step(0.5f);
		// The walk runs backwards, so that an entry can be removed without shifting those still to
		// be visited. The hits come in reverse, but the surviving entries keep their order.
		EXPECT_EQ(HitTiles(), (std::vector<iVector2>{{2, 1}, {1, 1}}));
		EXPECT_EQ(Level().collisionList, (std::vector<iVector2>{{1, 1}, {2, 1}}));
		Step(0.5f);
		EXPECT_TRUE(Level().collisionList.empty());
	}

	TEST_F(LevelSimulatorLifecycleTest, StoringTheLevelCollapsesTheWholeChainFirst)
	{
		Put(1, 2, Snake);
		Put(2, 2, Snake);
		Put(3, 2, Snake);
		Put(4, 2, Rock);
		// Only one end of the chain is listed. The other two tiles must fall within the same call,
		// as no update follows before the level is stored, and the rock beside them must not.
		Level().levelList = {{1, 2}};
		Simulator().OnBeforeLevelStored();
		EXPECT_FALSE(Level().IsSolidTile(1, 2));
		EXPECT_FALSE(Level().IsSolidTile(2, 2));
		EXPECT_FALSE(Level().IsSolidTile(3, 2));
		EXPECT_TRUE(Level().IsSolidTile(4, 2));
		EXPECT_TRUE(Level().levelList.empty());
		// The world's store event reaches the simulators' hook.
		game_.fakes.level->levelDoneChecks.clear();
		game_.world->storeEvent.Fire();
		EXPECT_EQ(game_.fakes.level->levelDoneChecks, (std::vector<bool>{false}));
	}

	TEST_F(LevelSimulatorLifecycleTest, EachConditionKeepsTheCaveOpen)
	{
		LevelDefinition cave;
		cave.isChallengeCave = true;
		PlayCave(cave);
		// The empty cave counts as done. Without this starting point a false result below would
		// not show which condition caused it.
		EXPECT_TRUE(Simulator().IsLevelDone());
		struct Case
		{
			const char* name;
			std::function<std::vector<EntityId>()> arrange;
		};
		// Each case sets up a single obstacle and returns the entities to remove afterwards. The
		// buried pickup returns none, because it exists only in the tile table, which the loop
		// clears itself.
		const Case cases[] = {
			{"a required pickup", [&] { return std::vector<EntityId>{Spawn("ld_key").id}; }},
			{"a buried required pickup",
				[&] {
					// The table entry alone is enough: tile (3, 3) stays open and carries no
					// buried mark.
					Level().tileTable[iVector2{3, 3}] = InternString("ld_key");
					return std::vector<EntityId>{};
				}},
			{"a drop of a required pickup", [&] { return std::vector<EntityId>{Spawn("ld_keybox").id}; }},
			{"an unbought podium upgrade",
				[&] {
					Entity& podium = Spawn("ld_podium");
					// No tier of ld_drill is owned yet, so the podium still has something to sell.
					// Tier 1 is granted only after the loop.
					podium.GetComponentIfPresent<InteractableComponent>()->actionParameter = InternString("ld_drill");
					return std::vector<EntityId>{podium.id};
				}},
			{"a door to an unfinished cave",
				[&] {
					Entity& door = Spawn("ld_door");
					door.GetComponentIfPresent<DoorComponent>()->destinationLevel = "tg_cave";
					return std::vector<EntityId>{door.id};
				}},
			{"something that prevents it", [&] { return std::vector<EntityId>{Spawn("ld_guard").id}; }},
			{"a colossus", [&] { return std::vector<EntityId>{Colossus()}; }},
		};
		for (const Case& c : cases)
		{
			SCOPED_TRACE(c.name);
			const std::vector<EntityId> made = c.arrange();
			EXPECT_FALSE(Simulator().IsLevelDone());
			for (const EntityId id : made)
				Despawn(id);
			Level().tileTable.clear();
			// Shows that the obstacle is fully gone, so that it cannot be what keeps the cave open
			// in the next case.
			EXPECT_TRUE(Simulator().IsLevelDone());
		}
		// The podium's upgrade owned and the cave behind the door finished.
		game_.persistent->upgrades.SetTier(InternString("ld_drill"), 1, true);
		// The podium and the door stay in the level this time. What they ask for is met, so their
		// mere presence must not keep the cave open.
		Spawn("ld_podium").GetComponentIfPresent<InteractableComponent>()->actionParameter = InternString("ld_drill");
		Spawn("ld_door").GetComponentIfPresent<DoorComponent>()->destinationLevel = "tg_cave";
		game_.persistent->GetLevelData("tg_cave").completed = true;
		EXPECT_TRUE(Simulator().IsLevelDone());
	}

	class LevelSimulatorCounterTest : public LevelSimulatorLifecycleTest
	{
	protected:
		// A table of this suite's own, so the shared achievement definitions stay untouched. Being
		// static, it outlives the tests whose achievement system is started with it.
		static DefinitionTable<AchievementCounterDefinition>& Counters()
		{
			static DefinitionTable<AchievementCounterDefinition> counters(
				"AchievementDefinitions", "Counter", "@Name", "Definitions/ld_achievements.xml", 0);
			return counters;
		}
		static DefinitionTable<AchievementDefinition>& Achievements()
		{
			static DefinitionTable<AchievementDefinition> achievements(
				"AchievementDefinitions", "Achievement", "@Name", "Definitions/ld_achievements.xml", 0);
			return achievements;
		}
		static void SetUpTestSuite()
		{
			LevelSimulatorFixture::SetUpTestSuite();
			static const bool loaded = [] {
				const std::string xml =
					"<AchievementDefinitions><Counter Name=\"cntr_caves_completed\"/></AchievementDefinitions>";
				EXPECT_EQ(LoadTableFromText(Counters(), xml), std::vector<std::string>{});
				// The same text holds no Achievement rows, so this table loads without complaint
				// and stays empty.
				EXPECT_EQ(LoadTableFromText(Achievements(), xml), std::vector<std::string>{});
				return true;
			}();
			(void)loaded;
		}
		void SetUp() override
		{
			// Starts the achievement system anew before each test, as both tests expect a count of
			// 0 at first and one of them leaves it at 1.
			AchievementSystem::Init(Counters(), Achievements());
			// Removes whatever the start-up logged, so the check for warnings covers the test body
			// alone.
			log_.Sink().Clear();
		}
		int32_t Caves() { return AchievementSystem::GetCounterState("cntr_caves_completed").value; }
	};

	TEST_F(LevelSimulatorCounterTest, CaveIsCountedOnceWhenItsLastRequiredPickupGoes)
	{
		LevelDefinition cave;
		cave.isChallengeCave = true;
		PlayCave(cave);
		const EntityId key = Spawn("ld_key").id;
		// With the key still lying in the cave, storing must neither mark the cave completed nor
		// count it.
		Simulator().OnBeforeLevelStored();
		EXPECT_FALSE(CaveCompleted());
		EXPECT_EQ(Caves(), 0);
		Despawn(key);
		Simulator().OnBeforeLevelStored();
		EXPECT_TRUE(CaveCompleted());
		EXPECT_EQ(Caves(), 1);
		// The completed flag is already set, so a further store does not raise the counter.
		Simulator().OnBeforeLevelStored();
		EXPECT_EQ(Caves(), 1);
		// A restore looks again, and counts the cave no second time.
		Simulator().RecheckLevelDone(true);
		EXPECT_TRUE(CaveCompleted());
		EXPECT_EQ(Caves(), 1);
		// ...but clears the flag when something required came back.
		Spawn("ld_key");
		// With true the result is written both ways, so a cave marked completed can become
		// unfinished again. The count already given is not taken back.
		Simulator().RecheckLevelDone(true);
		EXPECT_FALSE(CaveCompleted());
		EXPECT_EQ(log_.CountContaining("WARNING"), 0u);
	}

	TEST_F(LevelSimulatorCounterTest, IgnoredCavesAndOrdinaryLevelsAreNeverCounted)
	{
		LevelDefinition ignored;
		ignored.isChallengeCave = true;
		ignored.ignoredForAchievementCounter = true;
		PlayCave(ignored);
		Simulator().RecheckLevelDone(false);
		// An ignored cave is still marked completed; only the counter passes it over.
		EXPECT_TRUE(CaveCompleted());
		LevelDefinition plain;
		PlayCave(plain);
		// Both definitions are played under the same persistent record, so the flag left by the
		// ignored cave is reset before the ordinary level is checked.
		game_.persistent->GetLevelData("ld_cave").completed = false;
		Simulator().RecheckLevelDone(true);
		EXPECT_FALSE(CaveCompleted());
		EXPECT_EQ(Caves(), 0);
	}

	TEST_F(LevelSimulatorLifecycleTest, LevelStartRegrowsOpenTilesAndMarksBuriedItems)
	{
		Put(1, 1, Rock);
		Level().tileFlags.GetCells()[1 * 8 + 1] |= 0x02;
		Put(2, 1, Open);
		// The cell now holds a solid kind while its flag still says open, which is how a dug tile
		// looks. Put would have made the two agree.
		layer_->cells[1 * 8 + 2] = Regrowing;
		Put(3, 1, Rock);
		Level().tileTable[iVector2{3, 1}] = InternString("ld_ore");
		Level().tileTable[iVector2{4, 1}] = InternString("ld_ore");
		Simulator().RegrowInitialTiles();
		EXPECT_EQ(FlagsAt(1, 1), 0x01);
		EXPECT_EQ(FlagsAt(2, 1), 0x01);
		// Only (2, 1) changed from open to solid. (1, 1) merely lost its extra flag 0x02 and is
		// not part of the changed area.
		EXPECT_EQ(Level().dirtyTiles, (iRect{2, 1, 1, 1}));
		EXPECT_EQ(CellAt(3, 1), Rock | 0x0400);
		// Solid (0x01) together with the buried mark (0x80), which goes with bit 0x0400 in the
		// cell.
		EXPECT_EQ(FlagsAt(3, 1), 0x81);
		// An open tile holds nothing buried.
		EXPECT_EQ(CellAt(4, 1), Open);
		EXPECT_EQ(FlagsAt(4, 1), 0x00);
	}

	TEST_F(LevelSimulatorLifecycleTest, EntityInTheWallBecomesABuriedItemOrIsWarnedOf)
	{
		// Both rocks enclose the bodies placed in them: tile (2, 2) covers 240 to 360 on each
		// axis, and a body of 100 by 100 centred on (300, 300) covers 250 to 350.
		Put(2, 2, Rock);
		Put(5, 2, Rock);
		// Inside the rock at (2, 2), its origin that very tile.
		Entity& buried = Spawn("ld_buried", {300.0f, 300.0f});
		buried.GetComponentIfPresent<EmbeddedComponent>()->tilePosition = {2, 2};
		// Inside the rock at (5, 2), its origin an open tile.
		Entity& stray = Spawn("ld_buried", {660.0f, 300.0f});
		stray.GetComponentIfPresent<EmbeddedComponent>()->tilePosition = {6, 2};
		// Sits in the same rock as the stray one but has no embedded component, so it cannot
		// become a buried item and is expected to be removed instead.
		const EntityId loose = Spawn("ld_loose", {660.0f, 300.0f}).id;
		const EntityId outside = Spawn("ld_loose", {60.0f, 60.0f}).id;
		const EntityId buriedId = buried.id;
		const EntityId strayId = stray.id;
		Simulator().RegisterEmbeddedEntities();
		const auto entry = Level().tileTable.find(iVector2{2, 2});
		ASSERT_TRUE(entry != Level().tileTable.end());
		EXPECT_EQ(entry->second, InternString("ld_buried"));
		EXPECT_EQ(CellAt(2, 2), Rock | 0x0400);
		// Here only the cell gets the buried mark. Flag 0x80 is left unset, unlike after
		// RegrowInitialTiles.
		EXPECT_EQ(FlagsAt(2, 2), 0x01);
		EXPECT_TRUE(Level().entitySystem.IsQueuedForRemoval(buriedId));
		// An entity whose origin does not fit is reported but kept in the level.
		EXPECT_FALSE(Level().entitySystem.IsQueuedForRemoval(strayId));
		EXPECT_TRUE(Level().entitySystem.IsQueuedForRemoval(loose));
		EXPECT_FALSE(Level().entitySystem.IsQueuedForRemoval(outside));
		// TilePos is the tile the body lies in and TileOrigin the one its embedded component
		// names.
		EXPECT_EQ(log_.CountContaining(
					  "ld_buried had embedded tile origin but that tile is not solid. TilePos=5;2 TileOrigin=6;2"),
			1u);
	}

	TEST_F(LevelSimulatorLifecycleTest, FacingFissuresShareNoDecal)
	{
		tileset_->decalEntities[TileDecalFissure] = InternString("ld_decal");
		game_.constants.snakestoneDecalOffset.right = {50.0f, 0.0f};
		game_.constants.snakestoneDecalOffset.left = {-50.0f, 0.0f};
		// Right side of (2, 2) faces the left side of (3, 2); (5, 2) faces an
		// open tile on its right.
		Put(2, 2, FissureRock);
		Put(3, 2, FacingLeft);
		Put(5, 2, FissureRock);
		const EntityId old = Spawn("ld_decal").id;
		// Filed by hand as if left from an earlier build; the rebuild has to remove this entity
		// and not just forget its id.
		Simulator().GetTileRecord({5, 2}).decalIds.push_back(old);
		Simulator().RebuildTileDecals();
		EXPECT_TRUE(Simulator().GetTileRecord({2, 2}).decalIds.empty());
		EXPECT_TRUE(Simulator().GetTileRecord({3, 2}).decalIds.empty());
		const std::vector<EntityId> decals = Simulator().GetTileRecord({5, 2}).decalIds;
		ASSERT_EQ(decals.size(), 1u);
		EXPECT_TRUE(Level().entitySystem.IsQueuedForRemoval(old));
		const Entity* decal = Level().entitySystem.GetComponent<Entity>(decals[0]);
		ASSERT_NE(decal, nullptr);
		// The centre of tile (5, 2) is (660, 300), and the right-hand offset adds 50 to x.
		EXPECT_EQ(decal->position, (fpVector2{710.0f, 300.0f}));
	}

	TEST_F(LevelSimulatorLifecycleTest, RestoredDecalsFindTheirTileByTheirOffset)
	{
		// Tile (5, 2) centre (660, 300); the decal sits 50 to its right.
		const EntityId restored = Decal({710.0f, 300.0f}, {50.0f, 0.0f}, true);
		// Same place and same offset, but with the spawn state of a new entity. It must not be
		// filed here, since the code that spawns a decal files its id itself, as RebuildTileDecals
		// does.
		const EntityId spawned = Decal({710.0f, 300.0f}, {50.0f, 0.0f}, false);
		EXPECT_EQ(Simulator().GetTileRecord({5, 2}).decalIds, (std::vector<EntityId>{restored}));
		EXPECT_NE(restored, spawned);
	}

	TEST_F(LevelSimulatorLifecycleTest, DecalFromASnapshotIsFiledUnderItsTileAgain)
	{
		tileset_->decalEntities[TileDecalFissure] = InternString("ld_tile_decal");
		// An offset longer than half a tile. From the centre (420, 660) it puts the decal at x
		// 350, which lies in tile (2, 5), so the right tile is found only by subtracting the
		// offset from the position.
		game_.constants.snakestoneDecalOffset.left = {-70.0f, 0.0f};
		Put(3, 5, FacingLeft);
		Simulator().RebuildTileDecals();
		const std::vector<EntityId> decals = Simulator().GetTileRecord({3, 5}).decalIds;
		ASSERT_EQ(decals.size(), 1u);
		const Entity& spawned = *Level().entitySystem.GetComponent<Entity>(decals[0]);
		EXPECT_EQ(spawned.position, (fpVector2{350.0f, 660.0f}));
		const auto& component = *spawned.GetComponentIfPresent<TileDecalComponent>();
		EXPECT_EQ(component.offset, (fpVector2{-70.0f, 0.0f}));

		OutputArchive out;
		component.SaveData(out, 2);
		// Two floats of four bytes each: the offset is all that the decal stores of itself.
		ASSERT_EQ(out.GetSize(), 8u);
		// As a reload brings it back: the offset from the record, the tile
		// record rebuilt empty.
		const Bytes bytes = BytesOf(out);
		InputArchive in = ArchiveOf(bytes);
		TileDecalComponent read;
		read.LoadData(in, 0, 2);
		// Emptied so that the id found below can only have been filed when the restored decal was
		// added.
		Simulator().GetTileRecord({3, 5}).decalIds.clear();
		const EntityId restored = Decal(spawned.position, read.offset, true);
		EXPECT_EQ(Simulator().GetTileRecord({3, 5}).decalIds, (std::vector<EntityId>{restored}));
	}
}
