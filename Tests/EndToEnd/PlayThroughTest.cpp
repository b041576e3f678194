#include "ProgramDriver.h"
#include "Stages.h"
#include "Support/FrontEndStates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		namespace fs = std::filesystem;
		using namespace test;

		TEST(PlayThrough, ANewPlayerGoesFromTheLogosThroughTheMenusAndTheHubIntoTheCave)
		{
			const Outset outset = ReadNewGameOutset();
			ASSERT_FALSE(outset.level.empty()) << "the new game's outset";
			ASSERT_FALSE(outset.tilePictures.empty()) << "the tiles of " << outset.level;
			ProgramDriver driver({});
			const std::vector<Hsv> tiles = TileColours(driver, outset);
			ASSERT_FALSE(tiles.empty());

			Screenshot mainMenuShot;
			Screenshot hubShot;
			const int code = driver.Run([&](ProgramDriver& d) {
				if (!ThroughTheStartUpScreens(d))
					return;
				const std::int64_t inTheMenus = d.WaveMark();
				if (!NewGameToTheHub(d, outset, tiles, &mainMenuShot, &hubShot))
					return;
				if (ProgramDriver::Measuring())
				{
					LoadEveryLevel(d, outset.level);
					return;
				}
				// Each scene's music while it shows: the menus' from the start-up
				// screens' end up to the hub, then the hub's.
				const std::int64_t inTheHub = d.WaveMark();
				if (!d.ExpectTone(inTheMenus, "menu_theme", inTheHub) || !d.ExpectTone(inTheHub, "music_townhub"))
					return;
				IntoTheCave(d, outset.level);
				if (d.Failed() || testing::Test::HasFatalFailure() || !d.ExpectTone(d.WaveMark(), "music_cave"))
					return;
				const std::int64_t digging = d.WaveMark();
				DigDown(d);
				if (!d.Failed() && !testing::Test::HasFatalFailure())
					d.ExpectTone(digging, "pickaxe_swing");
			});
			EXPECT_EQ(code, 0);
			ASSERT_FALSE(driver.Failed());

			// The hub's check tells it from the scene before.
			EXPECT_GE(TileHueShare(hubShot, tiles), TileShare);
			EXPECT_LT(TileHueShare(mainMenuShot, tiles), TileShare) << "the main menu passes for the hub";
			// What was played went to the wave file.
			std::error_code error;
			EXPECT_GT(fs::file_size(driver.WaveFile(), error), 44u) << driver.WaveFile();
			ExpectACleanLog(driver);
		}

		// A bundle whose start-up pictures do not load still starts: each of
		// those screens says so in the log and goes on instead of staying black.
		TEST(PlayThrough, WithoutItsStartUpPicturesTheProgramStillReachesTheMainMenu)
		{
			ProgramDriver::Options options;
			options.leftOut = {"Menus/logos", "Menus/gamepad_info", "Menus/epilepsy_info"};
			ProgramDriver driver(options);
			const Stage cutscene{"the cutscene", [] { return CutsceneShows(); }, nullptr};
			const int code = driver.Run([&](ProgramDriver& d) {
				if (d.Reach(cutscene) && d.Press("menu_accept"))
					d.Reach(MainMenuStage);
			});
			EXPECT_EQ(code, 0);
			ASSERT_FALSE(driver.Failed());
			const std::vector<std::string> errors = LogLines(driver.LogFile(), "ERROR");
			for (const char* expected :
				{"Could not load the logos: Menus/logos", "Could not load Menus/gamepad_info, going on to state 2",
					"Could not load Menus/epilepsy_info, going on to state 3"})
			{
				EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [&](const std::string& line) {
					return line.find(expected) != std::string::npos;
				})) << expected;
			}
		}
	}
}
