#include "ChapelStages.h"
#include "ProgramDriver.h"
#include "SaveStages.h"
#include "Stages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		namespace fs = std::filesystem;
		using namespace test;

		std::optional<fs::path> FolderOf(const char* variable)
		{
			const char* folder = std::getenv(variable);
			if (folder == nullptr || folder[0] == '\0')
				return std::nullopt;
			return fs::path(folder);
		}

		// Goes on from the game the play-through saved (a copy of its folder,
		// which the next process of that pair still needs as it was), as its
		// player would: from the hub into the chapel's crypt, across it into
		// the chapel's hall, back through it to the hub, saved there and left.
		TEST(Chapel, ThePlayerCrossesTheCryptAndComesBackToTheHub)
		{
			const std::optional<fs::path> resume = FolderOf("VEK_RESUME_FOLDER");
			const std::optional<fs::path> folder = FolderOf("VEK_CHAPEL_FOLDER");
			if (!resume || !folder)
				GTEST_SKIP() << "runs as CTest's end_to_end_chapel, after end_to_end_save";
			fs::remove_all(*folder);
			fs::create_directories(*folder);
			fs::copy(*resume, *folder, fs::copy_options::recursive);
			const fs::path snapshot = *folder / "saved.txt";
			const SavedState saved = ReadSavedState(snapshot);
			ASSERT_FALSE(saved.empty()) << "nothing saved in " << *resume;
			const Outset outset = ReadNewGameOutset();
			ProgramDriver::Options options;
			options.documents = *folder / "Documents";
			options.stageLimit = std::chrono::seconds(60);
			ProgramDriver driver(options);
			const std::vector<Hsv> hubTiles = TileColours(driver, outset);
			const std::vector<Hsv> cryptTiles = CryptTileColours(driver);
			ASSERT_FALSE(cryptTiles.empty()) << "the crypt's tile pictures";

			const int code = driver.Run([&](ProgramDriver& d) {
				const auto going = [&d] { return !d.Failed() && !testing::Test::HasFatalFailure(); };
				if (!ContinueTheSavedGame(d, saved, hubTiles, outset.level))
					return;
				if (going())
					CrossTheCrypt(d, outset.level, cryptTiles);
				if (going())
					BackThroughTheCrypt(d, outset.level);
				if (going())
					SeeTheSave(d, outset.level, snapshot);
				if (going())
					QuitToTheMainMenu(d);
				if (going())
					LeaveTheProgram(d);
			});
			EXPECT_EQ(code, 0) << "the main menu's exit";
			ASSERT_FALSE(driver.Failed());
			const SavedState after = ReadSavedState(snapshot);
			EXPECT_TRUE(after.count("visited chapel_crypt")) << "the crypt's state is in the save";
			EXPECT_TRUE(after.count("visited chapel_arena")) << "the hall's state is in the save";
			ExpectACleanLog(driver);
		}
	}
}
