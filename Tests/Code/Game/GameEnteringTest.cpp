/*
 * Makes a Game for a prepared level and checks what entering that level does: banners, entry saves
 * and checkpoints, level generation, restoring from stored data or a snapshot, and failing on
 * damaged data. The persistent state, the level and its stored data are set up first, because
 * making the game already reads them; OnLevelEntered then runs the part that belongs to entry.
 * Results are read from the call recorder, the fixture's event counters and the persistent state.
 * The recorder and the counters carry on from one game to the next, so tests that make several
 * games clear them in between.
 */
#include "Code/Game/GameFixture.h"
#include "Common/Shared/Log.h"
#include "Game/Core/GameWorld.h"
#include "Game/Game.h"
#include "Game/Medializers/EnvironmentFader.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/RecordingLogSink.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		class GameEnteringTest : public test::GameFixture
		{};

		// The calls of a level's start and restore, in order.
		std::vector<std::string> StartCalls(const test::CallRecorder& calls)
		{
			// Only a filter: the order of the result comes from the recorder, not from this list.
			// A step that is not named here is dropped without notice, so a new start step has to
			// be added before the comparisons below can see it.
			static const std::vector<std::string> starts = {"generate level", "patch entities persistent",
				"generate embedded", "patch entities non-persistent", "settle physics", "spawn player",
				"regrow initial tiles", "script level start", "respawn level start", "register embedded entities",
				"rebuild tile decals", "store level state"};
			std::vector<std::string> found;
			for (const std::string& name : calls.Names())
				if (std::find(starts.begin(), starts.end(), name) != starts.end())
					found.push_back(name);
			return found;
		}

		TEST_F(GameEnteringTest, AreaBannerShowsForANewDisplayNameUnlessHiddenOnTheFirstVisit)
		{
			// NoData leaves the level without an entry in the persistent state, while Fresh and
			// Visited both store one and differ only in its isFresh flag. For tg_hidden, Fresh
			// still counts as the first visit and shows no banner.
			enum Stored
			{
				NoData,
				Fresh,
				Visited,
			};
			struct Case
			{
				const char* lastBanner;
				const char* level;
				Stored stored;
				// Null means that no banner is expected.
				const char* bannerKey;
				const char* lastBannerAfter;
			};
			const Case cases[] = {
				{"", "tg_plain", NoData, "area_plain", "tg_plain"},
				// The same display name as the level left: none, yet it counts as shown.
				{"tg_plain", "tg_twin", NoData, nullptr, "tg_twin"},
				{"tg_plain", "tg_hidden", NoData, nullptr, "tg_hidden"},
				{"tg_plain", "tg_hidden", Fresh, nullptr, "tg_hidden"},
				{"tg_plain", "tg_hidden", Visited, "area_hidden", "tg_hidden"},
				// A previous level without definition counts as none.
				{"tg_nowhere", "tg_plain", NoData, "area_plain", "tg_plain"},
				// No definition of the level entered: nothing, nothing recorded.
				{"tg_plain", "tg_nowhere", NoData, nullptr, "tg_plain"},
			};
			for (const Case& c : cases)
			{
				// A new persistent state for each case keeps stored data from leaking: tg_hidden
				// appears three times, and its NoData case would not hold if an earlier case had
				// left an entry. StoreLevelData writes into this object, so it has to come after
				// the replacement and before MakeGame.
				game_.persistent = std::make_shared<Persistent>();
				game_.persistent->lastBannerLevel = InternString(c.lastBanner);
				game_.EnterLevel(c.level);
				if (c.stored != NoData)
					StoreLevelData(c.level, c.stored == Fresh);
				game_.MakeGame();

				// The banner is already there once the game is made, without OnLevelEntered.
				const auto& banners = game_.fakes.banners->banners;
				if (c.bannerKey)
				{
					ASSERT_EQ(banners.size(), 1u) << c.level;
					EXPECT_EQ(banners[0].definition, "banner_area");
					EXPECT_EQ(banners[0].key, c.bannerKey);
					// The joined text is empty only if all three parts are, so one check covers
					// them.
					EXPECT_EQ(banners[0].header + banners[0].text + banners[0].icon, "");
				}
				else
				{
					EXPECT_TRUE(banners.empty()) << c.lastBanner << " to " << c.level;
				}
				EXPECT_EQ(game_.persistent->lastBannerLevel.ToStdString(), c.lastBannerAfter) << c.level;
			}
		}

		TEST_F(GameEnteringTest, EntryFiresTheSaveAndCheckpointTheLevelAsksFor)
		{
			struct Case
			{
				const char* name;
				const char* level;
				bool snapshot;
				bool loadedFromSave;
				bool stored;
				bool skipEntrySave;
				int saves;
				int checkpoints;
			};
			// Loading from a save holds back the entry save only if the level also has stored
			// data: with both, tg_saving gives 0 saves, but loaded without stored data it gives 1.
			// A snapshot holds back the save and the checkpoint alike, as the two tg_cave cases
			// show with 0 and 1 checkpoints.
			const Case cases[] = {
				{"restored from a snapshot", "tg_saving", true, false, true, false, 0, 0},
				{"restored challenge cave", "tg_cave", true, false, true, false, 0, 0},
				{"loaded from a save", "tg_saving", false, true, true, false, 0, 0},
				{"entered again", "tg_saving", false, false, true, false, 1, 0},
				{"newly generated", "tg_saving", false, false, false, false, 1, 0},
				{"newly generated after a load", "tg_saving", false, true, false, false, 1, 0},
				{"entry save skipped", "tg_saving", false, false, true, true, 0, 0},
				{"new game's generated first level", "tg_saving", false, false, false, true, 0, 0},
				{"no save on entry", "tg_plain", false, false, false, false, 0, 0},
				{"challenge cave", "tg_cave", false, false, false, false, 0, 1},
				{"no definition", "tg_nowhere", false, false, false, false, 0, 0},
			};
			for (const Case& c : cases)
			{
				game_.persistent = std::make_shared<Persistent>();
				game_.EnterLevel(c.level);
				game_.persistent->skipEntrySave = c.skipEntrySave;
				if (c.stored)
					StoreLevelData(c.level, false);
				// SnapshotWithData writes out the current persistent state, so the skip flag and
				// the stored level must be set before this call.
				Game& game = game_.MakeGame(c.loadedFromSave, c.snapshot ? SnapshotWithData(0) : nullptr);
				// Zeroed between making and entering, so that only events fired by OnLevelEntered
				// are counted, and none from the case before.
				saves = checkpoints = 0;
				game.OnLevelEntered();
				EXPECT_EQ(saves, c.saves) << c.name;
				EXPECT_EQ(checkpoints, c.checkpoints) << c.name;
				EXPECT_FALSE(game.saveOnEnterPending) << c.name;
				// Entry uses the flag up, so a skip holds for one entry and cannot swallow the
				// save of the next level.
				EXPECT_FALSE(game_.persistent->skipEntrySave) << c.name;
			}
		}

		TEST_F(GameEnteringTest, FreshStartGeneratesOnlyALevelNewToTheProfileThenStoresIt)
		{
			game_.MakeGame();
			EXPECT_EQ(StartCalls(game_.calls),
				(std::vector<std::string>{"generate level", "patch entities persistent", "generate embedded",
					"patch entities non-persistent", "settle physics", "spawn player", "regrow initial tiles",
					"script level start", "respawn level start", "register embedded entities", "rebuild tile decals",
					"store level state"}));
			EXPECT_EQ(storeRequests, 0) << "the level's own store fires no request";
			const PersistentLevelData* data = game_.persistent->FindLevelData("tg_plain");
			ASSERT_NE(data, nullptr);
			// Five bytes are the head alone: the four letters of the tag and one version byte.
			// Anything above that is level content.
			ASSERT_GT(data->blobSize, 5u) << "the head, then the level's tiles, spawn zones and entities";
			// The length is passed because the blob is raw bytes without a terminating zero.
			EXPECT_EQ(std::string(reinterpret_cast<const char*>(data->blob.get()), 4), "PLDT");
			EXPECT_FALSE(game_.persistent->header.isNewGame);

			// The second visit restores what the first stored.
			game_.calls.Clear();
			// The same persistent state is used again, so this game finds the entry stored above.
			// Persistent patching, embedded generation and the store drop out, while generating
			// the level and the later start steps still run.
			game_.MakeGame();
			EXPECT_EQ(StartCalls(game_.calls),
				(std::vector<std::string>{"generate level", "patch entities non-persistent", "settle physics",
					"spawn player", "regrow initial tiles", "script level start", "respawn level start",
					"register embedded entities", "rebuild tile decals"}));
		}

		TEST_F(GameEnteringTest, FreshStartEmptiesTheEnvironmentOverrideAndARestoreAppliesIt)
		{
			game_.persistent->environmentOverride = InternString("tg_mist");
			game_.MakeGame().OnLevelEntered();
			EXPECT_TRUE(game_.persistent->environmentOverride.empty());
			EXPECT_FALSE(game_.calls.Contains("fader paused"));

			// Set again because the fresh start emptied it, and before the snapshot is built,
			// which writes the persistent state out. The reset mark is raised by hand so that the
			// check at the end can see it cleared.
			game_.persistent->environmentOverride = InternString("tg_mist");
			game_.fader.resetMark = true;
			game_.calls.Clear();
			game_.MakeGame(false, SnapshotWithData(0)).OnLevelEntered();
			EXPECT_FLOAT_EQ(game_.calls.ValueOf("fader pending tg_mist"), -1.0f);
			EXPECT_EQ(game_.calls.NamesStartingWith("fader "),
				(std::vector<std::string>{"fader pending tg_mist", "fader paused"}));
			EXPECT_FALSE(game_.fader.resetMark);
		}

		TEST_F(GameEnteringTest, RestoreWithoutPlayerSpawnsOneAtTheDefaultLocation)
		{
			// The capture has to exist before the game is made, since the message is logged during
			// the restore.
			test::LogCapture log;
			// The snapshot's entity section is empty, so there is no player to restore and the
			// fallback must run. Against a fresh start, the entity patching, physics settling,
			// respawn start and store are all absent.
			Game& game = game_.MakeGame(false, SnapshotWithData(1));
			EXPECT_TRUE(log.Contains("Snapshot failed to restore player, creating one at default location"))
				<< ::testing::PrintToString(log.Lines());
			EXPECT_EQ(StartCalls(game_.calls),
				(std::vector<std::string>{"generate level", "spawn player", "regrow initial tiles",
					"script level start", "register embedded entities", "rebuild tile decals"}));
			EXPECT_TRUE(game.restoredFromSnapshot);
			// A checkpoint snapshot becomes the level's checkpoint.
			EXPECT_NE(game.GetWorld().checkpointSnapshot, nullptr);

			// The same empty level with kind 0 restores too, but leaves no checkpoint behind.
			game_.MakeGame(false, SnapshotWithData(0));
			EXPECT_EQ(game_.game->GetWorld().checkpointSnapshot, nullptr);
		}

		TEST_F(GameEnteringTest, GameMadeRightAfterALoadCountsTheTimeSinceTheSaveFromEntry)
		{
			// The second level has no definition, which shows that the reset to zero does not
			// depend on one.
			for (const char* level : {"tg_plain", "tg_nowhere"})
			{
				game_.EnterLevel(level);
				game_.persistent->timeSinceSave = 12.0f;
				game_.MakeGame(true).OnLevelEntered();
				EXPECT_FLOAT_EQ(game_.persistent->timeSinceSave, 0.0f) << level;

				// Without the load flag the 12 seconds must survive entry unchanged.
				game_.persistent->timeSinceSave = 12.0f;
				game_.MakeGame(false).OnLevelEntered();
				EXPECT_FLOAT_EQ(game_.persistent->timeSinceSave, 12.0f) << level;
			}
		}

		// Every file under the folder with its bytes.
		std::map<std::string, std::string> FolderContents(const std::filesystem::path& folder)
		{
			// Keys are paths relative to the folder and the map sorts them, so two results compare
			// equal whatever order the directory is walked in.
			std::map<std::string, std::string> contents;
			for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
			{
				if (!entry.is_regular_file())
					continue;
				std::ifstream in(entry.path(), std::ios::binary);
				std::stringstream bytes;
				bytes << in.rdbuf();
				contents[entry.path().lexically_relative(folder).string()] = bytes.str();
			}
			return contents;
		}

		TEST_F(GameEnteringTest, CorruptStoredLevelDataIsFatalAndLeavesTheSaveAlone)
		{
			const test::TempFolder root;
			root.Write("Save/savegame_000.dat", "QM2S and the rest of the profile");
			root.Write("Save/savegame_000.dat.backup", "QM2S an older profile");
			FileHandler::Initialize(root.String() + "/Bundle", root.String() + "/Save");
			// Taken after Initialize, so anything that call might create is not mistaken for a
			// change made by the failing start.
			const auto before = FolderContents(root.Path());

			struct Case
			{
				const char* name;
				std::string blob;
				const char* error;
			};
			// Each blob breaks the head at a different point: four wrong letters, a right tag with
			// version 1 instead of 0, three of the tag's four letters, and no bytes at all.
			const Case cases[] = {
				{"wrong tag", "XXXX", "Invalid tag"},
				{"later version", std::string("PLDT\x01", 5), "Invalid version"},
				{"cut short", "PLD", "Unexpected end of stream"},
				{"empty", "", "Unexpected end of stream"},
			};
			for (const Case& c : cases)
			{
				game_.persistent = std::make_shared<Persistent>();
				game_.EnterLevel("tg_saving");
				// Asking for the level's data creates the entry, which sends the start down the
				// restore path instead of generating the level as new.
				PersistentLevelData& data = game_.persistent->GetLevelData("tg_saving");
				// The empty case leaves the blob pointer as it was and sets only the size to 0, so
				// reading must stop on the size.
				if (!c.blob.empty())
				{
					data.blob = SharedByteArray(new unsigned char[c.blob.size()]);
					std::memcpy(data.blob.get(), c.blob.data(), c.blob.size());
				}
				data.blobSize = static_cast<uint32_t>(c.blob.size());
				game_.calls.Clear();

				test::LogCapture log;
				EXPECT_THROW(game_.MakeGame(), FatalError) << c.name;
				EXPECT_TRUE(log.Contains(std::string("Failed to start game: ") + c.error +
					"; save data is likely corrupt, deleting save game; please restart"))
					<< c.name << ": " << ::testing::PrintToString(log.Lines());
				// Nothing of the level is entered.
				EXPECT_EQ(StartCalls(game_.calls), std::vector<std::string>{"generate level"}) << c.name;
				// The message speaks of deleting the save, yet both files must still be there with
				// the same bytes.
				EXPECT_EQ(FolderContents(root.Path()), before) << c.name;
			}
		}
	}
}
