#include "EndingStages.h"
#include "ProgramDriver.h"
#include "SaveStages.h"
#include "Stages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace vek
{
	namespace
	{
		namespace fs = std::filesystem;
		using namespace test;

		// A new process on the folder the foundry's run left after her end
		// (a copy of it): the finished game continued from the main menu in
		// the town, as the end saved it, with the foundry's quest complete;
		// then left for the main menu, which plays its own movie and theme
		// and no end, and the program left.
		TEST(Ending, ANewProcessContinuesTheFinishedGameInTheTown)
		{
			const std::optional<fs::path> foundry = FolderOf("VEK_FOUNDRY_FOLDER");
			const std::optional<fs::path> folder = FolderOf("VEK_ENDING_FOLDER");
			if (!foundry || !folder)
				GTEST_SKIP() << "runs as CTest's end_to_end_foundry_continue, after end_to_end_foundry";
			const SavedState saved = ReadSavedState(*foundry / EndedSnapshot);
			ASSERT_FALSE(saved.empty()) << "the foundry's run saved no end in " << *foundry;
			ASSERT_EQ(saved.count("quest quest_foundry"), 1u);
			EXPECT_EQ(saved.at("quest quest_foundry"), "completed");
			CopyTheSavedFolder(*foundry, *folder);
			const Outset outset = ReadNewGameOutset();
			ProgramDriver driver(OnTheFolder(*folder));
			const std::vector<Hsv> hubTiles = TileColours(driver, outset);
			const int code = driver.Run([&](ProgramDriver& d) {
				if (ThroughTheStartUpScreens(d) && OnInTheTownAfterTheEnd(d, saved, hubTiles, outset.level))
					LeaveTheProgram(d);
			});
			EXPECT_EQ(code, 0) << "the main menu's exit";
			ASSERT_FALSE(driver.Failed());
			ExpectACleanLog(driver);
		}
	}
}
