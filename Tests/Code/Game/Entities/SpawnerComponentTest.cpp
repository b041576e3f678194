/*
 * Checks how a spawner gets its starting state, how its record is laid out in bytes, and how
 * FindFreeSlot hands out places in livingSpawns. The fixture tests build entities from XML
 * definitions, while the data tests work on bare components, writing them with DataOf and reading
 * them back with LoadInto, which returns an error text that is empty on success. Both halves meet
 * in livingSpawns: loaded ids are kept as saved, and maxCount then decides how far the search
 * goes.
 */
#include "Game/Entities/SpawnerComponent.h"

#include "ComponentData.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using test::Bytes;
		using test::DataOf;
		using test::LoadInto;

		using SpawnerComponentTest = test::ComponentDataFixture;

		TEST_F(SpawnerComponentTest, APlacedSpawnerTakesItsDefinitionsDefaultsAndOneMadeAtRunTimeHasNoLimit)
		{
			const EntityDefinition& off =
				Define("<Entity><Spawner><StartActive>false</StartActive><MaximumLivingSpawns>4</MaximumLivingSpawns>"
					   "</Spawner></Entity>");
			const EntityDefinition& on = Define("<Entity><Spawner><StartActive>true</StartActive></Spawner></Entity>");
			// Placing applies the definition, so StartActive and MaximumLivingSpawns arrive in
			// active and maxCount. A definition without a maximum gives 0, not the -1 of a spawner
			// made at run time.
			const SpawnerComponent& placedOff = *SpawnPlaced(off, {}).GetComponentIfPresent<SpawnerComponent>();
			EXPECT_FALSE(placedOff.active);
			EXPECT_EQ(placedOff.maxCount, 4);
			const SpawnerComponent& placedOn = *SpawnPlaced(on, {}).GetComponentIfPresent<SpawnerComponent>();
			EXPECT_TRUE(placedOn.active);
			EXPECT_EQ(placedOn.maxCount, 0);

			// The same definition asks for an inactive spawner with a maximum of 4, yet Spawn
			// leaves it active with -1.
			const SpawnerComponent& spawned = *Spawn(off).GetComponentIfPresent<SpawnerComponent>();
			EXPECT_TRUE(spawned.active);
			EXPECT_EQ(spawned.maxCount, -1);
		}

		TEST(SpawnerComponentDataTest, ANewSpawnerSavesTwentySevenBytesAndAFullOneReadsBack)
		{
			// active, inActivePeriod | timer | spawnTimer | alwaysUpdate | phase |
			// no slots | no override | intervalOverride | maxCount -1 | two flags
			Bytes fresh{0x01, 0x00};
			fresh.insert(fresh.end(), 8, 0x00);
			fresh.push_back(0x00);
			fresh.insert(fresh.end(), 4, 0x00);
			fresh.insert(fresh.end(), {0x00, 0x00});
			fresh.insert(fresh.end(), 4, 0x00);
			fresh.insert(fresh.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00});
			ASSERT_EQ(fresh.size(), 27u);
			EXPECT_TRUE(test::SameBytes(DataOf(SpawnerComponent(), 2), fresh));

			SpawnerComponent full;
			full.active = false;
			full.inActivePeriod = true;
			full.alwaysUpdate = true;
			full.timer = 1.5f;
			full.spawnTimer = 0.25f;
			full.phase = 0.5f;
			full.livingSpawns = {0, 300, 5};
			full.entityOverride = InternString("bat_small");
			full.intervalOverride = 2.0f;
			full.maxCount = 3;
			full.forceGlobalTimer = true;
			full.forceUpdateSpawned = true;
			// These two get non-default values so that the zeros checked after loading prove they
			// were not carried over.
			full.pendingSpawns = 4;
			full.delay = 0.75f;
			const Bytes data = DataOf(full, 1);
			SpawnerComponent restored;
			ASSERT_EQ(LoadInto(restored, data), "");
			// Writing the restored component again compares the stored fields in one go, including
			// the timers and flags that have no check of their own.
			EXPECT_TRUE(test::SameBytes(DataOf(restored), data));
			EXPECT_EQ(restored.livingSpawns, (std::vector<EntityId>{0, 300, 5}));
			EXPECT_EQ(restored.entityOverride.ToStdString(), "bat_small");
			EXPECT_EQ(restored.maxCount, 3);
			// Not in the record.
			EXPECT_EQ(restored.pendingSpawns, 0);
			EXPECT_EQ(restored.delay, 0.0f);

			EXPECT_EQ(LoadInto(restored, Bytes(data.begin(), data.end() - 1)), "Unexpected end of stream");
			Bytes badFlag = data;
			badFlag[0] = 0x02;
			EXPECT_EQ(LoadInto(restored, badFlag), "Invalid bool value");
		}

		TEST(SpawnerComponentDataTest, AHugeSlotCountInAShortRecordIsAShortRecord)
		{
			// The count 0xFFFFFFFF as a varint, then nothing: 16 GB of slots.
			Bytes data(14, 0x00);
			data.insert(data.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0x0F});
			SpawnerComponent spawner;
			// With no slots behind the count, the list must stay empty instead of being sized from
			// the count first.
			EXPECT_EQ(LoadInto(spawner, data), "Unexpected end of stream");
			EXPECT_TRUE(spawner.livingSpawns.empty());
		}

		TEST_F(SpawnerComponentTest, AFullSpawnerFindsASlotOnlyWhenASpawnIsGoneAndReusesThatSlot)
		{
			const EntityDefinition& kind = Define("<Entity><Spawner/></Entity>");
			const EntityDefinition& bat = Define("<Entity/>");
			SpawnerComponent& spawner = *Spawn(kind).GetComponentIfPresent<SpawnerComponent>();
			spawner.maxCount = 3;
			for (int i = 0; i < 3; ++i)
			{
				const int32_t slot = spawner.FindFreeSlot();
				ASSERT_EQ(slot, i);
				// The index is used without a resize, so livingSpawns must already contain the
				// slot that FindFreeSlot returned.
				spawner.livingSpawns[static_cast<std::size_t>(slot)] = Spawn(bat).id;
			}
			EXPECT_EQ(spawner.FindFreeSlot(), -1);

			system_.RemoveEntity(spawner.livingSpawns[1]);
			system_.FlushRemovedEntities();
			// The test never clears slot 1 itself. The spawns in slots 0 and 2 are still alive, so
			// 1 is the only possible answer.
			EXPECT_EQ(spawner.FindFreeSlot(), 1);
			spawner.livingSpawns[1] = Spawn(bat).id;
			EXPECT_EQ(spawner.FindFreeSlot(), -1);
		}

		TEST_F(SpawnerComponentTest, LoadedSlotsBeyondTheLimitAreKeptButNotSearched)
		{
			const EntityDefinition& bat = Define("<Entity/>");
			SpawnerComponent& spawner = *Spawn(Define("<Entity><Spawner/></Entity>")).GetComponentIfPresent<SpawnerComponent>();
			SpawnerComponent saved;
			// Two living spawns, then empty slots at indexes 2 and 3. With maxCount 2 only indexes
			// 0 and 1 count, so the search gives -1 where an unlimited one would find index 2.
			saved.livingSpawns = {Spawn(bat).id, Spawn(bat).id, 0, 0};
			saved.maxCount = 2;
			ASSERT_EQ(LoadInto(spawner, DataOf(saved)), "");
			EXPECT_EQ(spawner.FindFreeSlot(), -1);
			EXPECT_EQ(spawner.livingSpawns.size(), 4u);
		}
	}
}
