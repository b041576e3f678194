#include "ProgramDriver.h"
#include "SaveStages.h"
#include "Stages.h"
#include "SystemStages.h"
#include "TrialStages.h"

#include <gtest/gtest.h>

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

		// The saved game continued: on the system screen in the hub the
		// difficulty made easy (backing out of the first question keeps it),
		// the self-destruct disabled and described; then into the challenge
		// cave, which keeps a checkpoint on entry, the floor dug and a
		// self-destruct that brings the cave back as it was entered, one
		// death more; home through its pit, where the hub's save holds the
		// easy difficulty. Nothing writes a quick save.
		TEST(System, TheSystemScreensCommandsChangeTheDifficultyAndGoBackToTheCheckpoint)
		{
			const std::optional<fs::path> resume = FolderOf("VEK_RESUME_FOLDER");
			const std::optional<fs::path> folder = FolderOf("VEK_SYSTEM_FOLDER");
			if (!resume || !folder)
				GTEST_SKIP() << "runs as CTest's end_to_end_system, after end_to_end_save";
			const SavedState saved = ReadSavedState(*resume / "saved.txt");
			ASSERT_FALSE(saved.empty()) << "nothing saved in " << *resume;
			CopyTheSavedFolder(*resume, *folder);
			const Outset outset = ReadNewGameOutset();
			ProgramDriver driver(OnTheFolder(*folder));
			const std::vector<Hsv> tiles = TileColours(driver, outset);
			const fs::path state = driver.Work() / "state.txt";

			std::optional<bool> easySaved;
			const int code = driver.Run([&](ProgramDriver& d) {
				if (!ContinueTheSavedGame(d, saved, tiles, outset.level) || !ThroughTheLevelsScene(d) ||
					!OpenTheSystemScreen(d) || !ChooseTheEasyDifficulty(d) ||
					!ACommandThatDoesNothing(d, "menu_system_selfdestruct") || !CloseTheGameMenus(d))
					return;
				// The town may stop the player on the way for its scene.
				const std::optional<GraphDoor> cave = FindGraphDoor(outset.level, "");
				ASSERT_TRUE(cave) << "no door out of " << outset.level;
				if (!WalkThroughAnyScene(d, cave->at.x, "towards the door " + cave->name))
					return;
				if (!IntoTheTrialCave(d, outset.level) || !SelfDestructBackToTheCheckpoint(d, "trial_cave"))
					return;
				if (!DownToTheTrialGoal(d) || !ListenForTheSave(d) || !HomeFromTheTrial(d, outset.level) ||
					!SeeTheSave(d, outset.level, state))
					return;
				easySaved = d.Probe<std::optional<bool>>(SavedEasyMode).value_or(std::nullopt);
				if (!QuitToTheMainMenu(d))
					return;
				LeaveTheProgram(d);
			});
			EXPECT_EQ(easySaved, true) << "the next save holds the easy difficulty";
			const fs::path log = driver.LogFile();
			ASSERT_FALSE(log.empty()) << "no save folder";
			EXPECT_FALSE(fs::exists(log.parent_path() / "snapshot.arc")) << "no quick save written";
			EXPECT_EQ(code, 0);
			ASSERT_FALSE(driver.Failed());
			ExpectACleanLog(driver);
		}
	}
}
