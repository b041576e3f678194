#include "CaveStages.h"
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
		// the self-destruct disabled and described; the town portal earned
		// with ore from the cave, bought as a cog and slotted, and refused in
		// the town; then into the challenge cave, which keeps a checkpoint on
		// entry, the floor dug and a self-destruct that brings the cave back
		// as it was entered, one death more, and which refuses the town
		// portal too; home through its pit, where the hub's save holds the
		// easy difficulty and the town portal; last, from the cave below the
		// town, the town portal home. Nothing writes a quick save.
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
			std::optional<std::int32_t> portalSaved;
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
				// The town portal earned: ore dug in the cave for the price of
				// a spare cog, sold, the cog bought and slotted at the
				// workbench. The town itself is not left that way.
				const std::optional<int> price = d.Probe<std::optional<int>>(SpareCogPrice).value_or(std::nullopt);
				ASSERT_TRUE(price) << "no price for a spare cog";
				IntoTheCave(d, outset.level);
				if (!d.Failed())
					CollectOreWorth(d, *price);
				if (!d.Failed())
					BackToTheHub(d, outset.level);
				if (!d.Failed())
					SellAtTheVendor(d, outset.level);
				if (!d.Failed())
					BuyASpareCog(d, outset.level);
				if (!d.Failed())
					SlotTheTownPortal(d, outset.level);
				if (d.Failed() || testing::Test::HasFatalFailure() || !TheTownPortalRefused(d, outset.level))
					return;
				// Nor the challenge cave.
				if (!IntoTheTrialCave(d, outset.level) || !SelfDestructBackToTheCheckpoint(d, "trial_cave") ||
					!TheTownPortalRefused(d, "trial_cave"))
					return;
				if (!DownToTheTrialGoal(d) || !ListenForTheSave(d) || !HomeFromTheTrial(d, outset.level) ||
					!SeeTheSave(d, outset.level, state))
					return;
				easySaved = d.Probe<std::optional<bool>>(SavedEasyMode).value_or(std::nullopt);
				portalSaved = d.Probe<std::optional<std::int32_t>>([] {
								   return SavedUpgradeTier("backpack.town_portal");
							   }).value_or(std::nullopt);
				// From the cave below the town the town portal takes the
				// player home.
				IntoTheCave(d, outset.level);
				if (d.Failed() || !TheTownPortalHome(d) || !QuitToTheMainMenu(d))
					return;
				LeaveTheProgram(d);
			});
			EXPECT_EQ(easySaved, true) << "the next save holds the easy difficulty";
			EXPECT_EQ(portalSaved, 1) << "the next save holds the slotted town portal";
			const fs::path log = driver.LogFile();
			ASSERT_FALSE(log.empty()) << "no save folder";
			EXPECT_FALSE(fs::exists(log.parent_path() / "snapshot.arc")) << "no quick save written";
			EXPECT_EQ(code, 0);
			ASSERT_FALSE(driver.Failed());
			ExpectACleanLog(driver);
		}
	}
}
