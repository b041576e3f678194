#include "CaveStages.h"
#include "ProgramDriver.h"
#include "QuestStages.h"
#include "SaveStages.h"
#include "Stages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		namespace fs = std::filesystem;
		using namespace test;

		// The two tests share one folder, named by VEK_RESUME_FOLDER, which
		// CTest gives the pair it runs one after the other (the first sets up
		// what the second needs); run alone, each skips. The folder holds the
		// program's documents folder and the snapshot of what was saved.
		std::optional<fs::path> SharedFolder()
		{
			const char* folder = std::getenv("VEK_RESUME_FOLDER");
			if (folder == nullptr || folder[0] == '\0')
				return std::nullopt;
			return fs::path(folder);
		}

		ProgramDriver::Options OnTheFolder(const fs::path& folder)
		{
			ProgramDriver::Options options;
			options.documents = folder / "Documents";
			return options;
		}

		TEST(Save, ANewPlayerPlaysTheDemoThroughThenSavesOnTheWayBackAndLeaves)
		{
			const std::optional<fs::path> folder = SharedFolder();
			if (!folder)
				GTEST_SKIP() << "runs as CTest's end_to_end_save, before end_to_end_continue";
			fs::remove_all(*folder);
			fs::create_directories(*folder);
			const Outset outset = ReadNewGameOutset();
			ASSERT_FALSE(outset.level.empty()) << "the new game's outset";
			ProgramDriver driver(OnTheFolder(*folder));
			const std::vector<Hsv> tiles = TileColours(driver, outset);
			ASSERT_FALSE(tiles.empty());

			const fs::path snapshot = *folder / "saved.txt";
			int lines = 0;
			std::vector<std::int32_t> phases;
			const int code = driver.Run([&](ProgramDriver& d) {
				const auto going = [&d] { return !d.Failed() && !testing::Test::HasFatalFailure(); };
				if (!StartANewGame(d, outset, tiles))
					return;
				// The demo played through as the main quest leads: the elder,
				// the cave's crawler and ore, the trade in the town, the
				// Sentinel; then saved on the way back and left.
				lines = TalkToTheElder(d, outset.level);
				if (going())
					IntoTheCave(d, outset.level);
				if (going())
					KillTheCrawler(d);
				if (going())
					CollectOre(d);
				if (going())
					BackToTheHub(d, outset.level);
				if (going())
					SellAtTheVendor(d, outset.level);
				if (going())
					BuyTheNextPickaxe(d, outset.level);
				if (going())
					ObjectivesDoneInOrder(d, {"talk_to_elder", "earn_money", "better_pickaxe"});
				if (going())
					phases = BeatTheSentinel(d, outset.level);
				if (going())
					SaveQuitAndLeave(d, outset.level, snapshot);
			});
			EXPECT_EQ(code, 0) << "the main menu's exit";
			ASSERT_FALSE(driver.Failed());
			// The welcome was read in the talk box (its second line is not
			// always shown before the talk closes: see the talk box's
			// continue).
			EXPECT_GE(lines, 1) << "the elder's welcome";
			// Every combat phase came, in order; the last, which ends in the
			// removal the fight waited for, can pass between two probes.
			EXPECT_THAT(phases, ::testing::IsSupersetOf({2, 3, 4}));
			EXPECT_TRUE(std::is_sorted(phases.begin(), phases.end())) << ::testing::PrintToString(phases);
			const SavedState saved = ReadSavedState(snapshot);
			EXPECT_EQ(saved.count("level"), 1u) << snapshot;
			EXPECT_TRUE(saved.count("visited ore_cave")) << "the cave's state is in the save";
			EXPECT_TRUE(saved.count("visited sentinel_arena")) << "the arena's state is in the save";
			ExpectACleanLog(driver);
		}

		TEST(Save, ANewProcessContinuesTheSavedGameAsItWasLeft)
		{
			const std::optional<fs::path> folder = SharedFolder();
			if (!folder)
				GTEST_SKIP() << "runs as CTest's end_to_end_continue, after end_to_end_save";
			const SavedState saved = ReadSavedState(*folder / "saved.txt");
			ASSERT_FALSE(saved.empty()) << "nothing saved in " << *folder;
			const Outset outset = ReadNewGameOutset();
			ProgramDriver driver(OnTheFolder(*folder));
			const std::vector<Hsv> tiles = TileColours(driver, outset);

			const int code = driver.Run([&](ProgramDriver& d) { ContinueTheSavedGame(d, saved, tiles, outset.level); });
			EXPECT_EQ(code, 0);
			ASSERT_FALSE(driver.Failed());
			ExpectACleanLog(driver);
		}
	}
}
