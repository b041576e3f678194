/*
 * Runs spawn-zone respawning against a small tile level with real entity birth, and checks which
 * tiles get creatures and what is logged. Each test places its zones and obstacles first, then
 * calls Pass, which notes the last entity id and runs one respawn pass. Spawned then reads back
 * the entities with higher ids as tile coordinates, so nothing else may be spawned between the two
 * calls. The spots are drawn through a global random generator that the fixture seeds anew for
 * each test, so most cases sort the tiles before comparing.
 */
#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Shared/Random.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/DoorComponentDefinition.h"
#include "Game/Definitions/RespawnDefinition.h"
#include "Game/Definitions/SpawnerComponentDefinition.h"
#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/DoorComponent.h"
#include "Game/Entities/EditorShapeComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/SpawnerComponent.h"
#include "Game/Simulators/Birth/BirthSimulator.h"
#include "Game/Simulators/Combat/RespawnSimulator.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"
#include "Support/TestLevelWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		using test::TestLevelWorld;
		using Tile = std::pair<int32_t, int32_t>;

		// A 30 × 8 tile level with the real birth code, whose row 6 is solid
		// floor, so that row 5 holds the floor spots; the creature types
		// "rs_crawler" (an actor 40 × 80 standing on its position),
		// "rs_tall" and "rs_bare" (no actor component), and the respawn
		// definitions named in the cases.
		class RespawnSimulatorTest : public test::GameComponentTypesFixture
		{
		protected:
			static void SetUpTestSuite()
			{
				// This function hides the base one of the same name and GoogleTest calls only this
				// one, so the base setup has to be called by hand.
				GameComponentTypesFixture::SetUpTestSuite();
				// The tables are shared instances, so a function-local static loads them once per
				// process, even if the suite setup runs again under repeated runs.
				static const bool loaded = [] {
					EXPECT_EQ(test::LoadTableFromText(DefinitionTable<EntityDefinition>::Instance(), R"(<EntityDefinitions>
						<Entity Name="rs_crawler" Persistent="false"><Physics><CollisionType>actor</CollisionType>
							<Bounds>-20;-80;40;80</Bounds></Physics><Actor/></Entity>
						<Entity Name="rs_bare" Persistent="false"><Physics><CollisionType>actor</CollisionType>
							<Bounds>-20;-80;40;80</Bounds></Physics></Entity>
						</EntityDefinitions>)"),
						std::vector<std::string>{});
					EXPECT_EQ(test::LoadTableFromText(DefinitionTable<RespawnDefinition>::Instance(), R"(<RespawnDefinitions>
						<Respawn Name="rs_sparse"><Entries><Entry Name="rs_crawler" Density="0.2"/></Entries></Respawn>
						<Respawn Name="rs_none"><Entries><Entry Name="rs_crawler"/></Entries></Respawn>
						<Respawn Name="rs_full"><Entries><Entry Name="rs_crawler" Density="1"/></Entries></Respawn>
						<Respawn Name="rs_tall"><Entries><Entry Name="rs_crawler" Density="1" TileHeight="3"/></Entries></Respawn>
						<Respawn Name="rs_twice"><Entries><Entry Name="rs_crawler" Density="0.5"/>
							<Entry Name="rs_crawler" Density="0.5"/></Entries></Respawn>
						<Respawn Name="rs_bare"><Entries><Entry Name="rs_bare" Density="0.1"/></Entries></Respawn>
						</RespawnDefinitions>)"),
						std::vector<std::string>{});
					return true;
				}();
				(void)loaded;
			}

			RespawnSimulatorTest() : level(30, 8), random_(1234)
			{
				SetGlobalRandom(&random_);
				// Clearing the override alone is not enough: the collection is rebuilt afterwards
				// so that it is made without the birth override. The reset comes first so that the
				// old collection is gone before the new one is constructed on the same world.
				level.fakes.overrides.birth = nullptr;
				level.collection.reset();
				level.collection = std::make_unique<SimulatorCollection>(*level.world);
				// Both corners are inclusive, so rows 6 and 7 become solid across all 30 columns.
				// The floor surface is therefore at y = 6 × 120 = 720.
				level.SetSolid(0, 6, 29, 7);
				shapeType_ = &level.Define("rs_shape", {{EditorShapeComponent::ComponentTypeIndex, nullptr}});
			}
			// The global pointer must be put back here, because random_ is destroyed right after
			// this body.
			~RespawnSimulatorTest() override { SetGlobalRandom(before_); }

			// A zone over the tiles from (x, y), w × h of them.
			Entity& Zone(const std::string& definition, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t id = 7)
			{
				const fpVector2 size{float(w) * 120.0f, float(h) * 120.0f};
				// The entity position is the centre of the rectangle. A zone at (1, 4) of 3 × 2
				// tiles has size 360 × 240 and sits at (300, 600).
				Entity& e = level.Spawn(*shapeType_, {float(x) * 120.0f + size.x * 0.5f, float(y) * 120.0f + size.y * 0.5f});
				EditorShapeComponent& shape = *e.GetComponentIfPresent<EditorShapeComponent>();
				shape.name = "respawn_" + definition;
				shape.kind = EditorShapeKind::Rectangle;
				shape.size = size;
				shape.patch = InternString("rs_patch");
				// Patch and id together form the key that ties creatures to their zone. The patch
				// is the same for all zones here, so zones that must be told apart need different
				// ids.
				shape.id = id;
				return e;
			}
			Entity* Crawler(const fpVector2& at)
			{
				return level.collection->GetBirthSimulator().SpawnEntity(InternString("rs_crawler"), at, {1.0f, 0.0f});
			}

			void Pass()
			{
				// This has to be read before the pass runs, since it is what separates entities
				// placed by the test from those the pass makes.
				before_spawn_ = level.Entities().lastId;
				RespawnSimulator pass(*level.collection, *level.world);
				pass.RespawnPass();
			}
			// The tiles of the creatures the pass made, in spawn order.
			std::vector<Tile> Spawned()
			{
				std::vector<Tile> tiles;
				for (EntityId id = before_spawn_ + 1; id <= level.Entities().lastId; ++id)
					if (const Entity* e = level.Entities().GetComponent<Entity>(id);
						e && e->definition && e->definition->name.ToStdString() != "rs_shape")
						tiles.push_back({int32_t(e->position.x / 120.0f), int32_t((e->position.y - 1.0f) / 120.0f)});
				return tiles;
			}

			TestLevelWorld level;
			test::LogCapture log;
			const EntityDefinition* shapeType_ = nullptr;
			EntityId before_spawn_ = 0;

		private:
			Random random_;
			// As a member initializer this runs before the constructor body installs random_, so
			// it still sees the previous generator.
			Random* before_ = GetGlobalRandom();
		};

		TEST_F(RespawnSimulatorTest, ASmallZoneWantsTheCeilingOfItsDensity)
		{
			// 3 × 2 tiles over rows 4 and 5: three floor spots, 6 × 0.2 wants 2.
			Zone("rs_sparse", 1, 4, 3, 2);
			// 6 × 0.2 is 1.2, rounded up to 2. The area counts all six tiles, although only the
			// three in row 5 have floor beneath them.
			Pass();
			const std::vector<Tile> spawned = Spawned();
			ASSERT_EQ(spawned.size(), 2u);
			for (const Tile& tile : spawned)
			{
				EXPECT_EQ(tile.second, 5);
				EXPECT_TRUE(tile.first >= 1 && tile.first <= 3) << tile.first;
			}
			EXPECT_TRUE(log.Contains("Respawn rs_sparse, entity: rs_crawler, tiles: 6, density: 0.2, existing: 0, "
									 "lingering: 0, desired: 2, spawned: 2/2, patch: "));
			// Each carries the zone's key.
			const Entity* first = level.Entities().GetComponent<Entity>(before_spawn_ + 1);
			ASSERT_NE(first, nullptr);
			const ActorComponent* actor = first->GetComponentIfPresent<ActorComponent>();
			ASSERT_NE(actor, nullptr);
			EXPECT_EQ(actor->spawnZonePatch.ToStdString(), "rs_patch");
			EXPECT_EQ(actor->spawnZoneId, 7u);
		}

		TEST_F(RespawnSimulatorTest, ADensityOfNoneWarnsAndSpawnsNothing)
		{
			Zone("rs_none", 1, 4, 3, 2);
			Zone("rs_unknown", 5, 4, 3, 2);
			Pass();
			EXPECT_TRUE(Spawned().empty());
			// The count covers both zones: rs_none has an entry without a density, while
			// rs_unknown matches no loaded definition and must not add a second problem.
			EXPECT_EQ(log.Problems().size(), 1u);
			EXPECT_TRUE(log.Contains("Spawn zone rs_none is not large/dense enough to spawn a single entity."));
		}

		TEST_F(RespawnSimulatorTest, WhatAZoneHasCountsAgainstWhatItWants)
		{
			struct Case
			{
				const char* name;
				uint32_t id;
				// The zone's first tile column; it covers three, over rows 4 and
				// 5, and wants 2.
				int32_t x;
				// Crawlers placed (tile column, on row 5) and whether they carry
				// the zone's key.
				std::vector<std::pair<int32_t, bool>> placed;
				size_t spawned;
			};
			// A creature counts if it carries the zone's key, wherever it is, or if it stands
			// inside without a key. That leaves 2 - 2 = 0, 2 - 1 = 1 and 2 - 0 = 2 to spawn.
			const std::vector<Case> cases{
				{"two of its own, both wandered out", 1, 0, {{27, true}, {28, true}}, 0u},
				{"one by hand inside", 2, 10, {{11, false}}, 1u},
				{"one by hand outside", 3, 20, {{25, false}}, 2u},
			};
			for (const Case& test : cases)
			{
				Zone("rs_sparse", test.x, 4, 3, 2, test.id);
				for (const auto& [x, own] : test.placed)
				{
					Entity* crawler = Crawler({float(x) * 120.0f + 60.0f, 720.0f});
					ASSERT_NE(crawler, nullptr);
					if (own)
					{
						ActorComponent& actor = *crawler->GetComponentIfPresent<ActorComponent>();
						actor.spawnZonePatch = InternString("rs_patch");
						actor.spawnZoneId = test.id;
					}
				}
			}
			// One pass serves all three zones. Their columns 0 to 2, 10 to 12 and 20 to 22 do not
			// overlap, so a spawned tile's column tells which zone it belongs to.
			Pass();
			const std::vector<Tile> spawned = Spawned();
			for (const Case& test : cases)
			{
				SCOPED_TRACE(test.name);
				EXPECT_EQ(size_t(std::count_if(spawned.begin(), spawned.end(),
							  [&](const Tile& t) { return t.first >= test.x && t.first < test.x + 3; })),
					test.spawned);
			}
		}

		TEST_F(RespawnSimulatorTest, LingeringCreaturesOfAZoneThatIsGoneAreReported)
		{
			Entity* crawler = Crawler({960.0f, 720.0f});
			ASSERT_NE(crawler, nullptr);
			ActorComponent& actor = *crawler->GetComponentIfPresent<ActorComponent>();
			actor.spawnZonePatch = InternString("rs_old");
			actor.spawnZoneId = 3;
			// The level holds no zone at all, so the report has to come from the key on the
			// creature alone.
			Pass();
			EXPECT_TRUE(log.Contains(
				"Found lingering entities with spawn zone id rs_old:3, but no zone matching that id was found."));
		}

		TEST_F(RespawnSimulatorTest, DoorsAndLinesOfFireKeepSpawnsAway)
		{
			// A full zone over the floor row 5, tiles 0 to 11.
			Zone("rs_full", 0, 5, 12, 1);
			// A door standing on tile (2, 5): tiles 1 to 3 are kept free.
			auto door = std::make_shared<DoorComponentDefinition>();
			// At y = 719 the door falls in row 5, while 720 would already be row 6. Its x of 300
			// is the middle of column 2.
			level.Spawn(level.Define("rs_door", {{DoorComponent::ComponentTypeIndex, door}}), {300.0f, 719.0f});
			// A spawner at tile (11, 5) shooting left; its line ends at tile 7,
			// which stops shots (flag 0x40).
			level.Level().tileFlags.GetCells()[7 + 5 * 30] |= 0x40;
			auto spawner = std::make_shared<SpawnerComponentDefinition>();
			spawner->fixedDirection = {-1.0f, 0.0f};
			level.Spawn(level.Define("rs_spawner", {{SpawnerComponent::ComponentTypeIndex, spawner}}), {1380.0f, 660.0f});
			Pass();
			std::vector<Tile> spawned = Spawned();
			std::sort(spawned.begin(), spawned.end());
			// Of the twelve tiles, the door takes 1 to 3 and the line of fire 8 to 11. Tile 7,
			// where the line stops, stays usable.
			EXPECT_EQ(spawned, (std::vector<Tile>{{0, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}}));
		}

		TEST_F(RespawnSimulatorTest, ATallEntryNeedsItsWholeHeightFree)
		{
			// Tiles 1 to 4 of row 5; a ledge at (2, 3) and one at (3, 4).
			Zone("rs_tall", 1, 5, 4, 1);
			level.SetSolid(2, 3, 2, 3);
			level.SetSolid(3, 4, 3, 4);
			Pass();
			std::vector<Tile> spawned = Spawned();
			std::sort(spawned.begin(), spawned.end());
			// A height of 3 needs rows 5, 4 and 3 free, although the zone itself is one row high.
			// Column 2 is blocked at row 3 and column 3 at row 4.
			EXPECT_EQ(spawned, (std::vector<Tile>{{1, 5}, {4, 5}}));
		}

		TEST_F(RespawnSimulatorTest, SpawnedSpotsAreTakenForTheLaterEntries)
		{
			// Two entries of 0.5 over four floor tiles want 2 each: all four
			// tiles once, never one twice.
			Zone("rs_twice", 1, 5, 4, 1);
			Pass();
			std::vector<Tile> spawned = Spawned();
			std::sort(spawned.begin(), spawned.end());
			// Both entries name the same creature, so this also requires that the first entry's
			// two spawns do not count as existing for the second, which would then want none.
			EXPECT_EQ(spawned, (std::vector<Tile>{{1, 5}, {2, 5}, {3, 5}, {4, 5}}));
		}

		TEST_F(RespawnSimulatorTest, ASpotOnThePlayerIsSkipped)
		{
			// The player stands on tile 2: that spot is used up without a spawn.
			Zone("rs_full", 1, 5, 3, 1);
			auto body = TestLevelWorld::Body(CollisionType::Actor, 0, {-20.0f, -80.0f, 40.0f, 80.0f});
			Entity& player = level.Spawn(level.Define("rs_player", {{PhysicsComponent::ComponentTypeIndex, body}}),
				{300.0f, 720.0f});
			// The body spans x 280 to 320 and y 640 to 720, inside tile (2, 5). The zone wants 3
			// and has only three spots, so losing one leaves two spawns.
			level.Level().playerId = player.id;
			Pass();
			std::vector<Tile> spawned = Spawned();
			std::sort(spawned.begin(), spawned.end());
			EXPECT_EQ(spawned, (std::vector<Tile>{{1, 5}, {3, 5}}));
		}

		TEST_F(RespawnSimulatorTest, ACreatureWithoutAnActorIsNotTracked)
		{
			Zone("rs_bare", 1, 5, 3, 1);
			Pass();
			// 3 × 0.1 is 0.3, rounded up to 1. The creature is still spawned without an actor
			// component; only the zone key has nowhere to be stored.
			EXPECT_EQ(Spawned().size(), 1u);
			EXPECT_TRUE(log.Contains(
				"Entity in spawn zone does not have an ActorComponent, cannot keep track on lingering entities."));
		}

		TEST_F(RespawnSimulatorTest, TheSeededShuffleGivesItsOrder)
		{
			Zone("rs_full", 0, 5, 12, 1);
			Pass();
			// Left unsorted on purpose: ids rise in spawn order, so the list shows the shuffle
			// itself. It depends on the seed 1234 and on how many random draws are made and in
			// what order, so a change to either can alter it.
			EXPECT_EQ(Spawned(), (std::vector<Tile>{{11, 5}, {0, 5}, {3, 5}, {8, 5}, {6, 5}, {1, 5}, {5, 5}, {7, 5},
									 {9, 5}, {4, 5}, {2, 5}, {10, 5}}));
		}
	}
}
