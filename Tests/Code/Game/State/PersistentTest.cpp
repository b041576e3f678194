/*
 * Checks the whole saved state of a game: its header, its body and the queries that work on them.
 * Most save tests write a state, read the bytes into another one and compare fields or the bytes
 * of a second write. Older versions are made by patching the version byte and cutting the field
 * that the newer version added at the end. The remaining tests set fields directly and ask for
 * levels, counts and secrets derived from them.
 */
#include "Game/State/Persistent.h"

#include "Game/Definitions/LevelDefinition.h"
#include "Support/DefinitionParsing.h"

#include "PersistentFixture.h"
#include "StateDefinitions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::Bytes;

		class PersistentTest : public test::StateTest
		{
		};

		Bytes HeaderBytes(const PersistentHeader& header)
		{
			// WriteHeader takes only a header, so it can be tested without building a whole state.
			return test::Written([&](OutputArchive& out) { Persistent::WriteHeader(header, out); });
		}

		TEST_F(PersistentTest, AFreshHeaderIsFortyEightBytesWithTheSecondWordFirst)
		{
			Bytes fresh = {0x48, 0x65, 0x61, 0x64, 0x01};
			// The two header words, four bytes each, both zero in a fresh header.
			fresh.insert(fresh.end(), 8, 0x00);
			// The new-game flag, which starts out true. With it the count is 5 + 8 + 1 + 34 = 48
			// bytes.
			fresh.push_back(0x01);
			fresh.insert(fresh.end(), 34, 0x00);
			EXPECT_EQ(HeaderBytes(PersistentHeader()), fresh);

			PersistentHeader marked;
			marked.headerWordB = 0x11223344;
			marked.headerWordA = 0x55667788;
			const Bytes bytes = HeaderBytes(marked);
			// Skips the four tag bytes and the version. Word B comes first although A is declared
			// as the first of the pair by name, and each is little-endian, so swapping the two
			// writes would break existing saves.
			EXPECT_EQ(Bytes(bytes.begin() + 5, bytes.begin() + 13),
				(Bytes{0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55}));
		}

		TEST_F(PersistentTest, AVersionZeroHeaderHasNoEasyModeAndKeepsIt)
		{
			PersistentHeader written;
			written.deaths = 9;
			written.postgame = true;
			Bytes bytes = HeaderBytes(written);
			bytes[4] = 0x00;
			// The easy-mode flag is the last byte of version 1, so removing it leaves the 47 bytes
			// of version 0.
			bytes.pop_back();
			ASSERT_EQ(bytes.size(), 47u);
			for (const bool easy : {true, false})
			{
				PersistentHeader read;
				read.easyMode = easy;
				InputArchive in = test::ArchiveOf(bytes);
				Persistent::ReadHeader(read, in);
				EXPECT_EQ(in.GetRemaining(), 0u);
				// The old header says nothing about easy mode, so the reader leaves the caller's
				// value, whichever it was.
				EXPECT_EQ(read.easyMode, easy);
				EXPECT_EQ(read.deaths, 9);
				EXPECT_TRUE(read.postgame);
			}

			// One past the newest version. It must be refused by the version check and not fail
			// later for lack of bytes.
			bytes[4] = 0x02;
			PersistentHeader read;
			EXPECT_EQ(test::ReadError(bytes, [&](InputArchive& in) { Persistent::ReadHeader(read, in); }),
				"Invalid version");
		}

		TEST_F(PersistentTest, FreshAndFullStatesReadBackToTheSameBytes)
		{
			const Bytes fresh = test::Written([](OutputArchive& out) { Persistent().Write(out); });
			const Bytes everything = test::EverythingBytes();
			for (const Bytes* bytes : {&fresh, &everything})
			{
				Persistent read;
				// The target starts out full. When the fresh bytes are read into it, a field or
				// map that Read failed to reset would show up in the second write.
				test::FillEverything(read);
				InputArchive in = test::ArchiveOf(*bytes);
				read.Read(in);
				EXPECT_EQ(in.GetRemaining(), 0u);
				EXPECT_EQ(test::Written([&](OutputArchive& out) { read.Write(out); }), *bytes);
			}

			// Equal bytes alone would not reveal a field that is missing from both Write and Read,
			// so this part checks single values in an object that began empty.
			Persistent read;
			InputArchive in = test::ArchiveOf(everything);
			read.Read(in);
			EXPECT_EQ(read.header.headerWordB, 0x11223344);
			EXPECT_EQ(read.header.playTime, 3600.5);
			EXPECT_EQ(read.entrance, InternString("east_door"));
			EXPECT_EQ(read.savedFacing.x, -1.0f);
			EXPECT_EQ(read.doorSequence.size(), 3u);
			EXPECT_EQ(read.returnTeleporter, "mine_gate");
			EXPECT_EQ(read.GetSecretsFound(InternString("camp")), 1);
			// The fixture sets tiers directly and never totals the cogs. Reading works the sum
			// out: 3 for drill at tier 2 and 2 for lamp at tier 2.
			EXPECT_EQ(read.upgrades.cogsInUse, 3 + 2);
			EXPECT_EQ(read.questState.GetObjectiveStatus(InternString("st_main"), InternString("o1")), 1);
			// Only mine_2 is completed. The null entry for camp must be passed over in the count.
			EXPECT_EQ(read.CountCompletedLevels(), 1);
			ASSERT_TRUE(read.HasLevelData("mine_2"));
			EXPECT_EQ(read.levelData.at("mine_2")->exploredMask.Get(1, 1, 0), 0x20);
			EXPECT_EQ(read.currentMusic.ToStdString(), "music_vault");
		}

		TEST_F(PersistentTest, AVersionZeroBodyHasNoMusicAndReadsItAsNone)
		{
			Persistent written;
			test::FillEverything(written);
			// Makes the music the empty string, which takes a single byte at the very end and is
			// therefore easy to cut off.
			written.currentMusic = {};
			Bytes bytes = test::Written([&](OutputArchive& out) { written.Write(out); });
			const Bytes tag = {'P', 'e', 'n', 't'};
			const auto pent = std::search(bytes.begin(), bytes.end(), tag.begin(), tag.end());
			ASSERT_NE(pent, bytes.end());
			// The version byte follows the four-byte tag. The check below makes sure the search
			// hit the real tag before anything is patched.
			const std::size_t version = static_cast<std::size_t>(pent - bytes.begin()) + 4;
			ASSERT_EQ(bytes[version], 0x01);
			// Version 0 ends before the music's empty string.
			bytes[version] = 0x00;
			ASSERT_EQ(bytes.back(), 0x00);
			bytes.pop_back();

			Persistent read;
			read.currentMusic = InternString("music_stale");
			InputArchive in = test::ArchiveOf(bytes);
			read.Read(in);
			EXPECT_EQ(in.GetRemaining(), 0u);
			// Unlike easy mode in the header, music absent from an old save is cleared and does
			// not keep its earlier value.
			EXPECT_TRUE(read.currentMusic.empty());
			EXPECT_EQ(read.secretsFound.size(), 2u);
		}

		TEST_F(PersistentTest, UpgradesWithoutADefinitionVanishOnReading)
		{
			Persistent state;
			state.upgrades.tiers[InternString("drill")] = 1;
			state.upgrades.tiers[InternString("st_gone")] = 2;
			state.upgrades.tiers[InternString("st_unowned")] = 0;
			state.upgrades.tiers[InternString("lamp")] = 9; // beyond its tiers: kept, costs what its last tier does
			const Bytes bytes = test::Written([&](OutputArchive& out) { state.Write(out); });

			Persistent read;
			InputArchive in = test::ArchiveOf(bytes);
			read.Read(in);
			const NameIntMap& tiers = read.upgrades.tiers;
			EXPECT_EQ(tiers.size(), 3u);
			EXPECT_FALSE(tiers.contains(InternString("st_gone")));
			EXPECT_TRUE(tiers.contains(InternString("st_unowned")));
			// Drill at tier 1 costs nothing, and lamp at 9 is charged as its last tier, 2. The
			// dropped st_gone adds nothing.
			EXPECT_EQ(read.upgrades.cogsInUse, 2);
		}

		TEST_F(PersistentTest, AnEmptyLevelDataEntryReadsAsAVisitedLevelWithoutData)
		{
			Persistent state;
			state.levelData["camp"] = nullptr;
			const Bytes bytes = test::Written([&](OutputArchive& out) { state.Write(out); });

			Persistent read;
			InputArchive in = test::ArchiveOf(bytes);
			read.Read(in);
			ASSERT_EQ(read.levelData.count("camp"), 1u);
			EXPECT_EQ(read.levelData.at("camp"), nullptr);
			// HasLevelData asks whether the key exists, so a null entry counts. FindLevelData
			// hands out the object and gives null here.
			EXPECT_TRUE(read.HasLevelData("camp"));
			EXPECT_FALSE(read.HasLevelData("mine"));
			EXPECT_EQ(read.FindLevelData("camp"), nullptr);

			// GetLevelData fills the null entry in place with a fresh object. Later calls return
			// that same object, so references to it stay useful.
			PersistentLevelData& camp = read.GetLevelData("camp");
			EXPECT_EQ(read.levelData.at("camp").get(), &camp);
			EXPECT_EQ(read.FindLevelData("camp"), &camp);
			EXPECT_TRUE(camp.isFresh);
			EXPECT_EQ(&read.GetLevelData("camp"), &camp);
			// Neither the lookups nor the work on camp may add mine. Only GetLevelData on mine
			// itself does that, just below.
			EXPECT_FALSE(read.HasLevelData("mine"));
			read.GetLevelData("mine");
			EXPECT_TRUE(read.HasLevelData("mine"));
		}

		// The map owns its objects: one that someone else holds as well goes
		// out whole, not as the gap a reader could not follow.
		TEST_F(PersistentTest, ALevelDataObjectHeldElsewhereIsStillWritten)
		{
			Persistent state;
			state.GetLevelData("mine").completed = true;
			// A second owner raises the shared count to two. Write must not take that as a sign
			// that the object was already written.
			const std::shared_ptr<PersistentLevelData> holder = state.levelData.at("mine");
			const Bytes bytes = test::Written([&](OutputArchive& out) { state.Write(out); });

			Persistent read;
			InputArchive in = test::ArchiveOf(bytes);
			read.Read(in);
			EXPECT_EQ(in.GetRemaining(), 0u);
			ASSERT_NE(read.levelData.at("mine"), nullptr);
			EXPECT_TRUE(read.levelData.at("mine")->completed);
		}

		TEST_F(PersistentTest, CompressLevelDataCompressesEveryBlobAndSkipsEmptyEntries)
		{
			Persistent state;
			state.levelData["camp"] = nullptr;
			PersistentLevelData& mine = state.GetLevelData("mine");
			// The trailing parentheses zero the array, so the compressor does not read
			// indeterminate bytes.
			mine.blob.reset(new unsigned char[40]());
			mine.blobSize = 40;
			state.CompressLevelData();
			EXPECT_TRUE(mine.isCompressed);
			EXPECT_EQ(state.levelData.at("camp"), nullptr);
		}

		TEST_F(PersistentTest, ExperienceLevelsFollowTheDefaultTable)
		{
			constexpr int32_t Largest = std::numeric_limits<int32_t>::max();
			struct Case
			{
				int32_t experience;
				int32_t level;
				int32_t intoLevel;
				int32_t toNext;
				// Level 2 starts at 100 and level 3 at 250, so 99 lacks 1 and 100 lacks 150. After
				// the last level the next threshold is the largest int, which keeps the remainder
				// from going negative: at that value it is exactly 0.
				bool max;
			} cases[] = {
				{0, 1, 0, 100, false},
				{99, 1, 99, 1, false},
				{100, 2, 0, 150, false},
				{250, 3, 0, Largest - 250, true},
				{Largest, 3, Largest - 250, 0, true},
			};
			for (const Case& c : cases)
			{
				Persistent state;
				state.experience = c.experience;
				EXPECT_EQ(state.GetPlayerLevel(), c.level) << c.experience;
				EXPECT_EQ(state.GetPlayerLevelForExperience(c.experience), c.level) << c.experience;
				EXPECT_EQ(state.GetExperienceIntoLevel(), c.intoLevel) << c.experience;
				EXPECT_EQ(state.GetExperienceToNextLevel(), c.toNext) << c.experience;
				EXPECT_EQ(state.IsMaxPlayerLevel(), c.max) << c.experience;
			}
		}

		TEST_F(PersistentTest, ListsKeepEachNameOnceAndCountsStartAtZero)
		{
			Persistent state;
			state.UnlockTeleporter("hub");
			state.UnlockTeleporter("hub");
			EXPECT_EQ(state.teleporters, std::vector<std::string>{"hub"});
			// Both arguments name the same door, and it is still stored once. The next call adds
			// only door_2, as door_1 is already there.
			state.RecordDoorUse("door_1", "door_1");
			state.RecordDoorUse("door_2", "door_1");
			EXPECT_EQ(state.doorsUsed, (std::vector<std::string>{"door_1", "door_2"}));

			const mapped_const_string_ref smith = InternString("smith");
			EXPECT_EQ(state.GetPriceListPurchases(smith), 0);
			EXPECT_EQ(state.AddPriceListPurchase(smith), 1);
			// The call counts one purchase and returns a reference to the stored number, so the
			// count goes from 1 to 2 and then to 12.
			state.AddPriceListPurchase(smith) += 10;
			EXPECT_EQ(state.GetPriceListPurchases(smith), 12);

			EXPECT_EQ(state.GetTotalSecretsFound(), 0);
			state.secretsFound[InternString("camp")] = 2;
			state.secretsFound[InternString("mine")] = 3;
			EXPECT_EQ(state.GetSecretsFound(InternString("mine")), 3);
			EXPECT_EQ(state.GetSecretsFound(InternString("hub")), 0);
			EXPECT_EQ(state.GetTotalSecretsFound(), 5);
		}

		// An area's secrets are those of the levels that name it; a level
		// without a definition names no area.
		TEST_F(PersistentTest, AreaSecretsSumTheLevelsOfThatArea)
		{
			// The level table is shared by the whole process, so the static makes the load happen
			// once even if the test is repeated. The lambda uses EXPECT because ASSERT returns
			// without a value and would not compile in a function that returns bool.
			static const bool levels = [] {
				EXPECT_EQ(test::LoadTableFromText(DefinitionTable<LevelDefinition>::Instance(), R"(<LevelDefinitions>
					<Level Name="st_cave_a"><AssetSet>a</AssetSet><AreaName>st_deep</AreaName></Level>
					<Level Name="st_cave_b"><AssetSet>a</AssetSet><AreaName>st_deep</AreaName></Level>
					<Level Name="st_peak"><AssetSet>a</AssetSet><AreaName>st_high</AreaName></Level>
					</LevelDefinitions>)"),
					std::vector<std::string>());
				return true;
			}();
			(void)levels;
			Persistent state;
			state.secretsFound[InternString("st_cave_a")] = 2;
			state.secretsFound[InternString("st_cave_b")] = 3;
			state.secretsFound[InternString("st_peak")] = 4;
			// Has no definition, so its 5 secrets belong to no area. If they were added to st_deep
			// the sum would be 10 and not 5.
			state.secretsFound[InternString("st_nowhere")] = 5;
			EXPECT_EQ(state.GetAreaSecretsFound(InternString("st_deep")), 5);
			EXPECT_EQ(state.GetAreaSecretsFound(InternString("st_high")), 4);
			EXPECT_EQ(state.GetAreaSecretsFound(InternString("st_none")), 0);
		}
	}
}
