/*
 * Checks that a snapshot survives the trip from a running game to a file and back into a new game.
 * A snapshot holds persistent state followed, from levelOffset on, by the level's state; its kind
 * decides how the persistent part is restored. The tests take or hand-build one, change the live
 * profile so that old values can't pass for restored ones, then make a second game from the
 * snapshot. Damaged files and damaged data have to fail without touching the profile.
 */
#include "Game/Snapshot.h"

#include "Code/Game/GameFixture.h"
#include "Common/Shared/InputArchive.h"
#include "Game/Core/GameWorld.h"
#include "Game/Game.h"
#include "Game/Sequences/SequenceRegistry.h"
#include "Game/Sequences/SequenceWait.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Posix/Engine/FileHandler.h"
#include "Support/AllocationWatch.h"
#include "Support/ArchiveBytes.h"
#include "Support/RecordingLogSink.h"
#include "Support/SimulatorFakes.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

namespace vek
{
	namespace
	{
		class SnapshotTest : public test::GameFixture
		{
		protected:
			// Members are constructed before this body runs, so root_ is ready. The bare name
			// snapshot.arc used by the tests then resolves to Save/snapshot.arc in the temporary
			// folder, the same file WriteFile and FileBytes reach directly.
			SnapshotTest() { FileHandler::Initialize(root_.String() + "/Bundle", root_.String() + "/Save"); }

			// Puts raw bytes in place without going through WriteToFile, so a test can plant a
			// file that no writer would produce.
			void WriteFile(const std::string& bytes) { root_.Write("Save/snapshot.arc", bytes); }
			std::string FileBytes() const { return root_.Read("Save/snapshot.arc"); }

			// Fields the checkpoint keeps, set away from their defaults.
			static void FillCheckpointFields(Persistent& state)
			{
				state.level = InternString("snap_level");
				state.entrance = InternString("snap_door");
				state.environmentOverride = InternString("snap_mist");
				state.secretsFound.Insert(InternString("snap_level"), 3);
				state.lifetimeMoney = 1234;
				state.health = 0.5f;
				state.lamp = 0.25f;
				state.water = 7.0f;
				state.steam = 8.0f;
				state.gutsUsed = true;
				state.timedEffectLeft = 1.5f;
				state.timedEffectTotal = 3.0f;
				state.money = 99;
				state.cogs = 4;
				state.experience = 500;
				state.pendingExperience = 20;
				state.alarmTriggerCount = 6;
				state.collectibles.AddIfMissing(InternString("snap_relic"));
				state.conversationHistory.Add(InternString("snap_talk"));
			}

			test::TempFolder root_;
		};

		TEST_F(SnapshotTest, TheFileIsANineByteHeadThenTheData)
		{
			Snapshot snapshot;
			snapshot.kind = Snapshot::Checkpoint;
			snapshot.data = SharedByteArray(new unsigned char[3]{0xAA, 0xBB, 0xCC});
			snapshot.size = 3;
			snapshot.levelOffset = 1;
			ASSERT_TRUE(snapshot.WriteToFile("snapshot.arc"));
			// One kind byte, the size 3 and the level offset 1 as four little-endian bytes each,
			// then the data: 1 + 4 + 4 + 3 = 12. The length is passed explicitly because the
			// literal contains zero bytes, which would otherwise end the string.
			EXPECT_EQ(FileBytes(), std::string("\x01\x03\x00\x00\x00\x01\x00\x00\x00\xAA\xBB\xCC", 12));

			Snapshot read;
			ASSERT_TRUE(read.ReadFromFile("snapshot.arc"));
			EXPECT_EQ(read.kind, Snapshot::Checkpoint);
			EXPECT_EQ(read.size, 3u);
			EXPECT_EQ(read.levelOffset, 1u);
			EXPECT_TRUE(read.HasData());
			EXPECT_EQ(test::Bytes(read.data.get(), read.data.get() + 3), (test::Bytes{0xAA, 0xBB, 0xCC}));
			EXPECT_FALSE(std::filesystem::exists(root_.Path() / "Save" / "snapshot.arc.backup"));
		}

		TEST_F(SnapshotTest, ShortFilesAreRejectedWithoutAllocatingTheStatedSize)
		{
			struct Case
			{
				const char* name;
				std::string bytes;
			};
			// The first case is one byte short of a head. The second states a size of 4 with 3
			// bytes behind the head. The third states 0x7FFFFFF0, close to 2 GiB, with a single
			// byte behind it.
			const Case cases[] = {
				{"eight bytes", std::string("\x00\x00\x00\x00\x00\x00\x00\x00", 8)},
				{"one byte short", std::string("\x00\x04\x00\x00\x00\x00\x00\x00\x00\xAA\xBB\xCC", 12)},
				{"a huge size", std::string("\x00\xF0\xFF\xFF\x7F\x00\x00\x00\x00\xAA", 10)},
			};
			for (const Case& c : cases)
			{
				WriteFile(c.bytes);
				Snapshot snapshot;
				// Starts with data in place, so HasData being false afterwards shows that a failed
				// read drops the old content.
				snapshot.data = SharedByteArray(new unsigned char[1]{0});
				snapshot.size = 1;
				test::AllocationWatch watch;
				EXPECT_FALSE(snapshot.ReadFromFile("snapshot.arc")) << c.name;
				// One MiB is far above what these tiny files need and far below the size the third
				// case states.
				EXPECT_LT(watch.Largest(), std::size_t{1} << 20) << c.name;
				EXPECT_FALSE(snapshot.HasData()) << c.name;
			}

			test::LogCapture log;
			// The loop left its last file behind, so it has to go before a missing file can be
			// tested.
			std::filesystem::remove(root_.Path() / "Save" / "snapshot.arc");
			Snapshot missing;
			EXPECT_FALSE(missing.ReadFromFile("snapshot.arc"));
			EXPECT_TRUE(log.Contains("ERROR: Failed to read snapshot from file: snapshot.arc"))
				<< ::testing::PrintToString(log.Lines());
		}

		TEST_F(SnapshotTest, AQuickSaveThroughTheFileRestoresTheProfileAndTheLevel)
		{
			Game& game = game_.MakeGame();
			LevelState& level = game.GetWorld().levelState;
			level.alarmState.on = true;
			level.alarmState.remaining = 12.0f;
			level.level.solidRects = {fpRect{0.0f, 0.0f, 240.0f, 120.0f}};
			auto wait = std::shared_ptr<Sequence>(SequenceRegistry::Create("wait"));
			level.activeSequences = {wait};
			game_.persistent->money = 321;
			game_.persistent->header.deaths = 3;
			Snapshot taken;
			taken.TakeQuickSave(game.GetWorld(), game.GetSimulators());
			EXPECT_EQ(taken.kind, Snapshot::QuickSave);
			ASSERT_TRUE(taken.WriteToFile("snapshot.arc"));

			// Both values now differ from the file, so finding 321 and 3 again proves they were
			// read back.
			game_.persistent->money = 0;
			game_.persistent->header.deaths = 4;
			auto read = std::make_shared<Snapshot>();
			ASSERT_TRUE(read->ReadFromFile("snapshot.arc"));
			game_.calls.Clear();
			// From here on the state is read through restored, since game and level refer to the
			// first game.
			Game& restored = game_.MakeGame(false, read);
			EXPECT_TRUE(restored.restoredFromSnapshot);
			EXPECT_EQ(game_.persistent->money, 321);
			EXPECT_EQ(game_.persistent->header.deaths, 3) << "a quick save holds the header";
			const LevelState& back = restored.GetWorld().levelState;
			EXPECT_TRUE(back.alarmState.on);
			EXPECT_EQ(back.alarmState.remaining, 12.0f);
			EXPECT_EQ(back.activeSequences.size(), 1u);
			// Calling back() on an empty vector is undefined, so this has to stop the test rather
			// than just note a failure.
			ASSERT_FALSE(game_.fakes.physics->staticSolids.empty());
			EXPECT_EQ(game_.fakes.physics->staticSolids.back().size(), 1u) << "the solid rectangles' bodies are rebuilt";
			const std::vector<bool>& checks = game_.fakes.level->levelDoneChecks;
			EXPECT_NE(std::find(checks.begin(), checks.end(), true), checks.end())
				<< "a restored level re-checks whether its cave is done";
		}

		TEST_F(SnapshotTest, ACheckpointRestoresTheCarriedStateOnlyAndOtherKindsTheLevelOnly)
		{
			Game& game = game_.MakeGame();
			FillCheckpointFields(*game_.persistent);
			// Replaces the made-up level name from FillCheckpointFields; the level data looked up
			// after the restore goes by this name.
			game_.persistent->level = InternString("tg_plain");
			game.GetWorld().levelState.buddyId = 42;
			auto checkpoint = std::make_shared<Snapshot>();
			checkpoint->TakeCheckpoint(game.GetWorld(), game.GetSimulators());
			EXPECT_EQ(checkpoint->kind, Snapshot::Checkpoint);

			// These changes come after the checkpoint was taken. Money is part of it and has to
			// return to 99; the play time, deaths, restart level and teleporters are not, and have
			// to keep the values set here.
			Persistent& state = *game_.persistent;
			state.money = 1;
			state.header.playTime = 500.0;
			state.header.deaths = 9;
			state.restartLevel = InternString("snap_restart");
			state.teleporters = {"snap_tp"};
			game_.MakeGame(false, checkpoint);
			EXPECT_EQ(state.money, 99);
			EXPECT_EQ(state.header.playTime, 500.0);
			EXPECT_EQ(state.header.deaths, 9);
			EXPECT_EQ(state.restartLevel.ToStdString(), "snap_restart");
			EXPECT_EQ(state.teleporters, std::vector<std::string>{"snap_tp"});
			EXPECT_NE(state.FindLevelData("tg_plain"), nullptr);
			EXPECT_EQ(game_.game->GetWorld().levelState.buddyId, 42u);

			// A kind of neither sort reads no persistent state.
			checkpoint->kind = 2;
			// With the kind changed, 99 would show that the persistent part was read after all. It
			// is tried directly and through a new game, where the level part still brings back
			// buddyId 42.
			state.money = 5;
			checkpoint->RestorePersistent(state);
			EXPECT_EQ(state.money, 5);
			game_.MakeGame(false, checkpoint);
			EXPECT_EQ(state.money, 5);
			EXPECT_EQ(game_.game->GetWorld().levelState.buddyId, 42u);
		}

		TEST_F(SnapshotTest, ARestoreThatFailsPartWayLeavesTheProfileAsItWas)
		{
			Game& game = game_.MakeGame();
			game_.persistent->money = 321;
			Snapshot taken;
			taken.TakeQuickSave(game.GetWorld(), game.GetSimulators());
			auto damaged = std::make_shared<Snapshot>(taken);
			// The damaged snapshot gets a buffer of its own before a byte is changed, so the bytes
			// held by taken stay intact.
			damaged->data = SharedByteArray(new unsigned char[taken.size]);
			std::memcpy(damaged->data.get(), taken.data.get(), taken.size);
			// The level part's first tag.
			damaged->data[damaged->levelOffset] = 'X';

			// The persistent part ahead of levelOffset is undamaged and holds 321. If it were
			// applied before the level part had been read, the 321 would show up here in place of
			// 7.
			game_.persistent->money = 7;
			game_.persistent->teleporters = {"snap_tp"};
			EXPECT_THROW(game_.MakeGame(false, damaged), InputArchive::CorruptData);
			EXPECT_EQ(game_.persistent->money, 7);
			EXPECT_EQ(game_.persistent->teleporters, std::vector<std::string>{"snap_tp"});
		}
	}
}
