/*
 * Checks the stored form of a level's changing state, both byte by byte and by round trip. Streams
 * are written, compared with hand-built bytes and read back, in places into targets that already
 * hold data. Written and Read serve the good path, while MessageOf turns a rejected stream into
 * its error text. Fill supplies a level with content for the round trip and the cut test, and a
 * default level gives a short stream with known offsets for the damage test. When the stored
 * layout changes, the byte lists and those offsets have to change with it.
 */
#include "Game/LevelRuntimeState.h"

#include "Code/Game/Entities/GameComponentTypesFixture.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Sequences/SequenceRegistry.h"
#include "Game/Sequences/SequenceWait.h"
#include "Support/AllocationWatch.h"
#include "Support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace vek::test
{
	namespace
	{
		class LevelRuntimeStateTest : public GameComponentTypesFixture
		{
		protected:
			static Bytes Written(const LevelState& level)
			{
				OutputArchive out(64);
				WriteLevelRuntimeState(level, out);
				return BytesOf(out);
			}

			// Leftover bytes count as a failure, because a reader that stops early returns without
			// throwing and would otherwise look right.
			static void Read(LevelState& level, const Bytes& bytes)
			{
				InputArchive in = ArchiveOf(bytes);
				ReadLevelRuntimeState(level, in);
				EXPECT_EQ(in.GetRemaining(), 0u);
			}

			// Gives the text of the CorruptData error, or "read" when the reader finishes. Other
			// exception types pass through and fail the test, so a std::bad_alloc cannot pass for
			// a rejected stream.
			static std::string MessageOf(const std::function<void(InputArchive&)>& read, const Bytes& bytes)
			{
				InputArchive in = ArchiveOf(bytes);
				try
				{
					read(in);
				}
				catch (const InputArchive::CorruptData& error)
				{
					return error.what();
				}
				return "read";
			}

			// Copies the four bytes of each float as they lie in memory; on a little-endian
			// machine 1.5f gives 00 00 C0 3F.
			static Bytes Floats(std::initializer_list<float> values)
			{
				Bytes bytes(values.size() * 4);
				std::size_t at = 0;
				for (float value : values)
				{
					std::memcpy(bytes.data() + at, &value, 4);
					at += 4;
				}
				return bytes;
			}

			// A level with something in every stored part.
			static void Fill(LevelState& level)
			{
				level.tileFlags.Resize({3, 2});
				// The cells become 1, 18, 35, 52, 69 and 86. They all differ and none is 0, so a
				// lost or swapped cell shows.
				for (int i = 0; i < 6; ++i)
					level.tileFlags.GetCells()[i] = static_cast<uint8_t>(i * 17 + 1);
				level.tileTable.Insert(iVector2{2, 1}, InternString("lrs_ore"));
				// A tile without a name must survive as an entry; the round trip expects it back
				// as an empty string at 0, 0.
				level.tileTable.Insert(iVector2{0, 0}, mapped_const_string_ref());
				level.behaviorEvents.Insert(EntityId{12}, uint32_t{0x10});
				auto wait = std::shared_ptr<Sequence>(SequenceRegistry::Create("wait"));
				static_cast<SequenceWait&>(*wait).remaining = 1.25f;
				level.activeSequences = {wait};
				CameraLimit limit;
				limit.name = "camera_limit_n";
				limit.from = {10.0f, 20.0f};
				limit.to = {30.0f, 40.0f};
				limit.flags = 3;
				limit.crossed = 1;
				limit.enabled = 0;
				limit.extent = 240.0f;
				level.level.cameraLimits = {limit};
				level.level.solidRects = {fpRect{0.0f, 0.0f, 120.0f, 240.0f}, fpRect{360.0f, 0.0f, 60.0f, 60.0f}};
				level.level.noTeleportRects = {fpRect{5.0f, 6.0f, 7.0f, 8.0f}};
				level.collisionList = {iVector2{1, 1}, iVector2{2, 1}};
				level.levelList = {iVector2{0, 1}};
				level.buddyId = 77;
				level.spawnZones.Insert(InternString("lrs_zone"), std::pair<int32_t, int32_t>{3, 7});
				level.alarmState.on = true;
				level.alarmState.remaining = 4.5f;
				level.alarmState.quietTime = 2.0f;
				level.alarmState.nextAutomaticAlarm = 90.0f;
			}
		};

		TEST_F(LevelRuntimeStateTest, SpawnZoneMapsAreACountThenVersionedEntries)
		{
			LevelState::SpawnZoneMap map;
			OutputArchive empty(8);
			WriteSpawnZoneMap(map, empty);
			EXPECT_EQ(BytesOf(empty), (Bytes{0x00}));

			map.Insert(InternString("zone_a"), std::pair<int32_t, int32_t>{3, 7});
			// The 8 is no upper limit. The archive ends up with 12 bytes: count, version, two for
			// the name length, six for the name and one for each value.
			OutputArchive one(8);
			WriteSpawnZoneMap(map, one);
			const Bytes bytes{0x01, 0x00, 0x06, 0x00, 'z', 'o', 'n', 'e', '_', 'a', 0x03, 0x07};
			EXPECT_EQ(BytesOf(one), bytes);

			LevelState::SpawnZoneMap read;
			// With an old entry in the target, a reader that merged instead of replacing would end
			// with a size of 2.
			read.Insert(InternString("stale"), std::pair<int32_t, int32_t>{1, 1});
			InputArchive in = ArchiveOf(bytes);
			ReadSpawnZoneMap(read, in);
			ASSERT_EQ(read.size(), 1u);
			EXPECT_EQ(read.find(InternString("zone_a"))->second, (std::pair<int32_t, int32_t>{3, 7}));

			const auto readMap = [](InputArchive& archive) {
				LevelState::SpawnZoneMap target;
				ReadSpawnZoneMap(target, archive);
			};
			// Count 2, the entry from above without its old count byte, then a second zone_a with
			// other values.
			Bytes twice{0x02};
			twice.insert(twice.end(), bytes.begin() + 1, bytes.end());
			twice.insert(twice.end(), {0x00, 0x06, 0x00, 'z', 'o', 'n', 'e', '_', 'a', 0x01, 0x02});
			EXPECT_EQ(MessageOf(readMap, twice), "Duplicate key in map");
			Bytes newer = bytes;
			// Index 0 is the count, so index 1 is the version of the first entry; each entry
			// carries its own.
			newer[1] = 0x01;
			EXPECT_EQ(MessageOf(readMap, newer), "Invalid version");
			// Three entries are announced, but the data ends after one of the two length bytes of
			// the first name.
			EXPECT_EQ(MessageOf(readMap, Bytes{0x03, 0x00, 0x00}), "Unexpected end of stream");
		}

		TEST_F(LevelRuntimeStateTest, EmbeddedTilesRejectARepeatedPositionAndNewerVersions)
		{
			EmbeddedTileMap map;
			map.Insert(iVector2{-1, 5}, InternString("gem"));
			OutputArchive out(16);
			WriteEmbeddedTileMap(out, map);
			const Bytes bytes = BytesOf(out);
			// Tag, version 0 and count 1, then -1 and 5 as four-byte little-endian integers, the
			// two-byte name length 3 and the name.
			EXPECT_EQ(bytes, (Bytes{'R', 'M', 's', 'k', 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x05, 0x00, 0x00, 0x00,
								 0x03, 0x00, 'g', 'e', 'm'}));

			const auto readMap = [](InputArchive& archive) {
				EmbeddedTileMap target;
				ReadEmbeddedTileMap(archive, target);
			};
			Bytes twice = bytes;
			twice[5] = 0x02;
			// The second entry repeats the position and then has one byte where a name length
			// needs two. Getting the duplicate error and not the end-of-stream one means the key
			// is checked before the name is read.
			twice.insert(twice.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0x05, 0x00, 0x00, 0x00, 0x00});
			EXPECT_EQ(MessageOf(readMap, twice), "Duplicate key in map");
			Bytes newer = bytes;
			newer[4] = 0x01;
			EXPECT_EQ(MessageOf(readMap, newer), "Invalid version");
		}

		TEST_F(LevelRuntimeStateTest, TheAlarmChunkHoldsBothFlagsAndThreeTimesButNotTheCooldown)
		{
			LevelState level;
			// In order: on, held, remaining 1.5, cooldown 9, quietTime 2 and nextAutomaticAlarm 3.
			// The 9 does not appear in the expected bytes.
			level.alarmState = {true, true, 1.5f, 9.0f, 2.0f, 3.0f};
			const Bytes bytes = Written(level);
			Bytes alst{'A', 'L', 's', 't', 0x00, 0x01, 0x01};
			const Bytes times = Floats({1.5f, 2.0f, 3.0f});
			alst.insert(alst.end(), times.begin(), times.end());
			ASSERT_GE(bytes.size(), alst.size());
			// The chunk ends the stream, so it is compared with the last 19 bytes: 4 of tag, 1 of
			// version, 2 flags and 12 of floats.
			EXPECT_EQ(Bytes(bytes.end() - alst.size(), bytes.end()), alst);

			LevelState read;
			// Differs from the 9 in the written level, so a reader that overwrites or resets the
			// field is noticed.
			read.alarmState.cooldown = 6.0f;
			Read(read, bytes);
			EXPECT_TRUE(read.alarmState.on);
			EXPECT_TRUE(read.alarmState.held);
			EXPECT_EQ(read.alarmState.remaining, 1.5f);
			EXPECT_EQ(read.alarmState.quietTime, 2.0f);
			EXPECT_EQ(read.alarmState.nextAutomaticAlarm, 3.0f);
			EXPECT_EQ(read.alarmState.cooldown, 6.0f);
		}

		TEST_F(LevelRuntimeStateTest, EveryPartComesBackAndEmptyListsEmptyTheirTargets)
		{
			LevelState level;
			Fill(level);
			LevelState read;
			Read(read, Written(level));
			ASSERT_EQ(read.tileFlags.GetWidth(), 3);
			ASSERT_EQ(read.tileFlags.GetHeight(), 2);
			EXPECT_EQ(std::memcmp(read.tileFlags.GetCells(), level.tileFlags.GetCells(), 6), 0);
			using Tiles = std::map<std::pair<int, int>, std::string>;
			// Collecting into a std::map makes the comparison independent of the table's own
			// iteration order.
			Tiles tiles;
			for (const auto& [tile, name] : read.tileTable)
				tiles[{tile.x, tile.y}] = name.ToStdString();
			EXPECT_EQ(tiles, (Tiles{{{2, 1}, "lrs_ore"}, {{0, 0}, ""}}));
			EXPECT_EQ(read.behaviorEvents.find(EntityId{12})->second, 0x10u);
			ASSERT_EQ(read.activeSequences.size(), 1u);
			// The cast to a reference throws std::bad_cast if the reader built another kind of
			// sequence.
			EXPECT_EQ(dynamic_cast<const SequenceWait&>(*read.activeSequences[0]).remaining, 1.25f);
			ASSERT_EQ(read.level.cameraLimits.size(), 1u);
			const CameraLimit& limit = read.level.cameraLimits[0];
			EXPECT_EQ(limit.name, "camera_limit_n");
			EXPECT_EQ(limit.from, (fpVector2{10.0f, 20.0f}));
			EXPECT_EQ(limit.to, (fpVector2{30.0f, 40.0f}));
			EXPECT_EQ(limit.flags, 3);
			EXPECT_EQ(limit.crossed, 1);
			// Fill leaves this field alone, so the 0 is a default, unlike the values around it.
			EXPECT_EQ(limit.released, 0);
			EXPECT_EQ(limit.enabled, 0);
			EXPECT_EQ(limit.extent, 240.0f);
			ASSERT_EQ(read.level.solidRects.size(), 2u);
			EXPECT_EQ(read.level.solidRects[1].x, 360.0f);
			ASSERT_EQ(read.level.noTeleportRects.size(), 1u);
			EXPECT_EQ(read.level.noTeleportRects[0].height, 8.0f);
			EXPECT_EQ(read.collisionList, level.collisionList);
			EXPECT_EQ(read.levelList, level.levelList);
			EXPECT_EQ(read.buddyId, 77u);
			EXPECT_EQ(read.spawnZones.find(InternString("lrs_zone"))->second, (std::pair<int32_t, int32_t>{3, 7}));
			EXPECT_TRUE(read.alarmState.on);
			EXPECT_FALSE(read.alarmState.held);

			// A level without limits, rectangles or crumbles writes counts of
			// 0, which empty what the target held.
			LevelState bare;
			const Bytes bareBytes = Written(bare);
			Read(read, bareBytes);
			EXPECT_TRUE(read.level.cameraLimits.empty());
			EXPECT_TRUE(read.level.solidRects.empty());
			EXPECT_TRUE(read.level.noTeleportRects.empty());
			EXPECT_TRUE(read.collisionList.empty());
			EXPECT_TRUE(read.levelList.empty());
			EXPECT_TRUE(read.tileTable.empty());
			EXPECT_TRUE(read.activeSequences.empty());
			EXPECT_TRUE(read.spawnZones.empty());
			// "TMsk" of a 0 × 0 grid (13 bytes), "RMsk", "Beha" and "SeSy" with no
			// entries (6 each), then the five counts, the buddy and the zones.
			ASSERT_GE(bareBytes.size(), 38u);
			// 13 + 3 × 6 = 31 bytes come before the counts. Seven single bytes follow, so the
			// alarm chunk begins at 38.
			EXPECT_EQ(Bytes(bareBytes.begin() + 31, bareBytes.begin() + 38), (Bytes(7, 0x00)));
			EXPECT_EQ(bareBytes[38], 'A');
		}

		TEST_F(LevelRuntimeStateTest, HugeCountsFailBeforeAnythingIsSizedForThem)
		{
			LevelState bare;
			const Bytes bytes = Written(bare);
			struct Case
			{
				const char* name;
				std::size_t at;
			};
			// Offsets into the bare stream, where each count is a single 0x00 byte. 36 is left out
			// because it holds the buddy, not a count.
			const Case cases[] = {
				{"camera limits", 31},
				{"solid rectangles", 32},
				{"no-teleport rectangles", 33},
				{"first crumble list", 34},
				{"second crumble list", 35},
				{"spawn zones", 37},
			};
			for (const Case& c : cases)
			{
				Bytes damaged(bytes.begin(), bytes.begin() + c.at);
				// Five bytes take the place of the one count byte. At seven bits per byte they
				// encode 4294967295: four times 7 bits, plus 4 bits from 0x0F.
				damaged.insert(damaged.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0x0F});
				damaged.insert(damaged.end(), bytes.begin() + c.at + 1, bytes.end());
				LevelState read;
				AllocationWatch watch;
				EXPECT_EQ(MessageOf([&](InputArchive& in) { ReadLevelRuntimeState(read, in); }, damaged),
					"Unexpected end of stream")
					<< c.name;
				// The limit is 1 MiB. Room for 4294967295 entries would take about 4 GiB even at
				// one byte each, so reserving by the count before checking the remaining data
				// breaks it.
				EXPECT_LT(watch.Largest(), std::size_t{1} << 20) << c.name;
			}
		}

		TEST_F(LevelRuntimeStateTest, EveryCutThrowsCorruptData)
		{
			LevelState level;
			Fill(level);
			const Bytes bytes = Written(level);
			// Stops short of the full length, which would read without error. Cut 0 is an empty
			// stream, and each cut gets a new target so that a half-filled one cannot affect the
			// next.
			for (std::size_t cut = 0; cut < bytes.size(); ++cut)
			{
				LevelState read;
				EXPECT_NE(MessageOf([&](InputArchive& in) { ReadLevelRuntimeState(read, in); },
							  Bytes(bytes.begin(), bytes.begin() + cut)),
					"read")
					<< "cut at " << cut;
			}
		}
	}
}
