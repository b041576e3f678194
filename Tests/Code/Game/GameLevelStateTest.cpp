/*
 * Checks how a level's state is written to its persistent data and read back, byte by byte at the
 * head and by value for tiles, spawn zones and the explored mask. Tests make a game, change its
 * level state or stored data directly, then call StoreLevelState or RestoreLevelState, or make a
 * second game that restores on its own. The mask is kept beside the blob, not in it, and has its
 * own merge rule.
 */
#include "Code/Game/GameFixture.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/Log.h"
#include "Game/Core/GameWorld.h"
#include "Game/Game.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Support/ArchiveBytes.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vek
{
	namespace
	{
		class GameLevelStateTest : public test::GameFixture
		{
		protected:
			static test::Bytes Blob(const PersistentLevelData& data)
			{
				// A copy, so it can be compared after the stored data has been touched again.
				return test::Bytes(data.blob.get(), data.blob.get() + data.blobSize);
			}

			// A stored state of the head, no embedded tiles, the one spawn zone
			// and an empty entity section.
			static void StoreBlob(PersistentLevelData& data, uint32_t version = 0)
			{
				OutputArchive out(64);
				out.WriteTag("PLDT", version);
				out.WriteTag("RMsk", 0);
				out.WriteVarint(0);
				LevelState::SpawnZoneMap zones;
				zones.Insert(InternString("gls_zone"), std::pair<int32_t, int32_t>{4, 9});
				WriteSpawnZoneMap(zones, out);
				WriteNoEntities(out);
				data.blobSize = out.GetSize();
				data.blob = out.ShareBytes();
				// The bytes above are written plain, so a flag left from an earlier store must not
				// mark them as compressed.
				data.isCompressed = false;
			}

			PersistentLevelData& Data() { return game_.persistent->GetLevelData(game_.persistent->level.ToStdString()); }
			// Needs a made game, and the reference is good only until the next MakeGame replaces
			// that game.
			LevelState& Level() { return game_.game->GetWorld().levelState; }
		};

		TEST_F(GameLevelStateTest, AnEmptyLevelStoresTheHeadEmptyMapsAndItsEntities)
		{
			game_.MakeGame();
			Level().tileTable.clear();
			Level().spawnZones.clear();
			Level().tileFlags.Resize({0, 0});
			// Given a size first, so that an empty mask afterwards is the work of the store and
			// not just the starting state.
			Data().exploredMask.Resize({4, 4});
			game_.game->StoreLevelState();

			const test::Bytes blob = Blob(Data());
			// Two tags of four letters with a version byte each, then a zero count for tiles and
			// one for zones, 12 bytes in all, before the entity section's tag.
			const test::Bytes head{'P', 'L', 'D', 'T', 0x00, 'R', 'M', 's', 'k', 0x00, 0x00, 0x00, 'E', 'N', 'T', 'S'};
			ASSERT_GE(blob.size(), head.size());
			EXPECT_EQ(test::Bytes(blob.begin(), blob.begin() + head.size()), head);
			EXPECT_FALSE(Data().isCompressed);
			EXPECT_EQ(Data().exploredMask.GetWidth(), 0) << "an empty grid leaves the mask empty";
			EXPECT_EQ(Data().exploredMask.GetCells(), nullptr);
		}

		TEST_F(GameLevelStateTest, StoredTilesAndZonesReturnOnTheNextVisitAndTheFlagsGoToTheMask)
		{
			game_.MakeGame();
			Level().tileTable.clear();
			Level().tileTable.Insert(iVector2{3, 4}, InternString("gls_gem"));
			Level().spawnZones.Insert(InternString("gls_zone"), std::pair<int32_t, int32_t>{2, 5});
			Level().tileFlags.Resize({2, 3});
			// Index 5 is the last of the 2 by 3 cells, so a mask copied short would miss it.
			Level().tileFlags.GetCells()[5] = 0x03;
			game_.game->StoreLevelState();
			ASSERT_EQ(Data().exploredMask.GetWidth(), 2);
			ASSERT_EQ(Data().exploredMask.GetHeight(), 3);
			EXPECT_EQ(Data().exploredMask.GetCells()[5], 0x03);

			game_.MakeGame();
			EXPECT_EQ(Level().tileTable.size(), 1u);
			EXPECT_EQ(Level().tileTable.find(iVector2{3, 4})->second.ToStdString(), "gls_gem");
			EXPECT_EQ(Level().spawnZones.find(InternString("gls_zone"))->second, (std::pair<int32_t, int32_t>{2, 5}));
		}

		TEST_F(GameLevelStateTest, TheStoredMaskMergesOnlyThePlayersBitsAndOnlyAtTheSameSize)
		{
			struct Case
			{
				const char* level;
				bool sameSize;
				uint8_t stored;
				uint8_t current;
				uint8_t merged;
			};
			// The merge takes the player's bits from the stored mask and keeps the rest of the
			// current flags. For tg_plain those bits are 0x5F: stored 0xFF over 0x00 gives 0x5F,
			// and stored 0x00 over 0xFF leaves 0xA0. For tg_cave they are 0x1E, giving 0x1E and
			// 0xE1. A mask one cell wider is ignored.
			const Case cases[] = {
				{"tg_plain", true, 0xFF, 0x00, 0x5F},
				{"tg_plain", true, 0x00, 0xFF, 0xA0},
				{"tg_cave", true, 0xFF, 0x00, 0x1E},
				{"tg_cave", true, 0x00, 0xFF, 0xE1},
				{"tg_plain", false, 0xFF, 0x00, 0x00},
			};
			for (const Case& c : cases)
			{
				game_.EnterLevel(c.level);
				game_.MakeGame();
				ByteGrid& flags = Level().tileFlags;
				flags.Resize({4, 3});
				flags.Fill(c.current);
				// Emptied so that the one zone counted below can only come from the blob.
				Level().spawnZones.clear();
				PersistentLevelData& data = Data();
				data.exploredMask.Resize({flags.GetWidth() + (c.sameSize ? 0 : 1), flags.GetHeight()});
				data.exploredMask.Fill(c.stored);
				StoreBlob(data);
				game_.game->RestoreLevelState();
				EXPECT_EQ(flags.GetCells()[0], c.merged) << c.level << " stored " << int(c.stored);
				EXPECT_EQ(flags.GetCells()[flags.GetCellCount() - 1], c.merged) << c.level;
				EXPECT_EQ(Level().spawnZones.size(), 1u) << "the blob is read whatever the mask";
			}
		}

		TEST_F(GameLevelStateTest, DamagedStatesThrowAndEndTheStartFatallyWithoutTouchingTheData)
		{
			game_.MakeGame();
			struct Case
			{
				const char* name;
				std::function<void(PersistentLevelData&)> damage;
				const char* message;
			};
			// A size of 14 cuts the state just after the 12 bytes of head and counts, inside the
			// first zone's entry.
			const Case cases[] = {
				{"version 1", [](PersistentLevelData& data) { StoreBlob(data, 1); }, "Invalid version"},
				{"tag", [](PersistentLevelData& data) { StoreBlob(data); data.blob[1] = 'X'; }, "Invalid tag"},
				{"cut", [](PersistentLevelData& data) { StoreBlob(data); data.blobSize = 14; },
					"Unexpected end of stream"},
				{"repeated zone",
					[](PersistentLevelData& data) {
						OutputArchive out(64);
						out.WriteTag("PLDT", 0);
						out.WriteTag("RMsk", 0);
						out.WriteVarint(0);
						out.WriteVarint(2);
						for (int i = 0; i < 2; ++i)
						{
							out.WriteVarint(0);
							out.WritePooledString(std::string("twice"));
							out.WriteVarint(1);
							out.WriteVarint(2);
						}
						data.blobSize = out.GetSize();
						data.blob = out.ShareBytes();
					},
					"Duplicate key in map"},
			};
			for (const Case& c : cases)
			{
				// Every damage function writes a whole state anew, so one case's damage does not
				// carry over into the next.
				c.damage(Data());
				try
				{
					game_.game->RestoreLevelState();
					ADD_FAILURE() << c.name << " was read";
				}
				catch (const InputArchive::CorruptData& error)
				{
					EXPECT_STREQ(error.what(), c.message) << c.name;
				}
			}

			StoreBlob(Data(), 1);
			// Copied before the failing start, which must neither drop the level's entry nor
			// rewrite its bytes.
			const test::Bytes before = Blob(Data());
			test::LogCapture log;
			EXPECT_THROW(game_.MakeGame(), FatalError);
			EXPECT_TRUE(log.Contains("FATAL: Failed to start game: Invalid version")) << ::testing::PrintToString(log.Lines());
			ASSERT_NE(game_.persistent->FindLevelData("tg_plain"), nullptr);
			EXPECT_EQ(Blob(Data()), before);
		}
	}
}
