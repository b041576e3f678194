#include "Desktop/System/GameWindow.h"
#include "Posix/Engine/FileHandler.h"
#include "ProgramDriver.h"
#include "Stages.h"
#include "CharacterStages.h"
#include "Common/Engine/Data/LocalizationHandler.h"
#include "Common/Thread/WorkQueues.h"
#include "Support/FrontEndStates.h"
#include "WaveRecording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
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
			// Where each scene's stretch of the recording begins and ends.
			std::optional<std::int64_t> inTheMenus;
			std::optional<std::int64_t> newGame;
			std::int64_t inTheHub = 0;
			std::int64_t inTheCave = 0;
			std::int64_t digging = 0;
			const int code = driver.Run([&](ProgramDriver& d) {
				if (!ThroughTheStartUpScreens(d) || !NewGameToTheHub(d, outset, tiles, &mainMenuShot, &hubShot))
					return;
				if (ProgramDriver::Measuring())
				{
					LoadEveryLevel(d, outset.level);
					return;
				}
				// The player's character moves its limbs as it walks.
				WatchThePlayerWalk(d);
				if (d.Failed())
					return;
				// Each scene's music while it shows: the menus' from the cutscene
				// behind them up to the new game (the hub's load starts the
				// hub's), then the hub's and the cave's; the pickaxe's swing once
				// it dug.
				inTheMenus = d.WaveAt("the cutscene");
				newGame = d.WaveAt("new game");
				ASSERT_TRUE(inTheMenus && newGame) << "the menus' stages were not marked";
				inTheHub = d.WaveMark();
				if (!d.ExpectSound(*inTheMenus, "menu_theme", *newGame) || !d.ExpectSound(inTheHub, "music_townhub"))
					return;
				IntoTheCave(d, outset.level);
				inTheCave = d.WaveMark();
				if (d.Failed() || testing::Test::HasFatalFailure() || !d.ExpectSound(inTheCave, "music_cave"))
					return;
				digging = d.WaveMark();
				DigDown(d);
				if (!d.Failed() && !testing::Test::HasFatalFailure())
					d.ExpectSound(digging, "pickaxe_swing");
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
			if (!inTheMenus || !newGame)
				return;
			// Each scene's sound is not in the stretch of the scene before: the
			// checks tell the scenes apart.
			const WaveRecording wave = ReadWave(driver.WaveFile());
			const auto span = static_cast<std::int64_t>(ProgramDriver::MusicSpan * ProgramDriver::WaveRate);
			const struct
			{
				const char* sound;
				std::int64_t begin;
				std::int64_t end;
			} before[] = {
				{"music_townhub", *inTheMenus, *newGame},
				{"music_cave", inTheHub, inTheHub + span},
				{"pickaxe_swing", inTheCave, digging},
			};
			for (const auto& scene : before)
			{
				const SoundSearch search = driver.FindSound(wave, scene.begin, scene.end, scene.sound);
				EXPECT_EQ(search.error, "") << scene.sound;
				EXPECT_FALSE(search.found) << scene.sound << " passes for the scene before";
			}
		}

		// The second language all the way from the first screen into the hub:
		// every line the screens look up is in its files and every character
		// of them in the fonts that draw it (the clean log says neither is
		// missing).
		TEST(PlayThrough, TheFrontEndAndTheHubInTheSecondLanguageLackNoLineAndNoCharacter)
		{
			const Outset outset = ReadNewGameOutset();
			ASSERT_FALSE(outset.level.empty()) << "the new game's outset";
			ProgramDriver driver({});
			const std::vector<Hsv> tiles = TileColours(driver, outset);
			ASSERT_FALSE(tiles.empty());
			const int code = driver.Run([&](ProgramDriver& d) {
				const std::optional<bool> switched = d.Probe<bool>([] {
					LocalizationHandler* localization = LocalizationHandler::Instance();
					PumpedWorkQueue* queue = WorkQueues::GetMainThreadQueue();
					return localization && queue && localization->LoadLanguage("ja", {}, *queue) &&
						localization->GetLanguage() == "ja";
				});
				ASSERT_TRUE(switched && *switched) << "the program did not take the language \"ja\"";
				if (ThroughTheStartUpScreens(d))
					NewGameToTheHub(d, outset, tiles);
			});
			EXPECT_EQ(code, 0);
			ASSERT_FALSE(driver.Failed());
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

		// A save folder that a player's hand or a bad write left as a controls
		// file of nothing but its version and a brightness that is no number:
		// the defaults stand in for what is missing, the menus and the hub
		// answer the default keys, the picture is drawn at the normal
		// brightness and the file is saved with a number in its place.
		TEST(PlayThrough, ACutControlsFileAndABrightnessOfNanStillLeadIntoTheHub)
		{
			const Outset outset = ReadNewGameOutset();
			ASSERT_FALSE(outset.level.empty()) << "the new game's outset";
			const std::optional<GraphDoor> door = FindGraphDoor(outset.level, "");
			ASSERT_TRUE(door) << "no door out of " << outset.level;
			ProgramDriver driver({});
			const std::vector<Hsv> tiles = TileColours(driver, outset);
			const fs::path save = FileHandler::GetSaveDataFolder(WindowTitle);
			fs::create_directories(save);
			std::ofstream(save / "controls.cfg") << "version = 1.0";
			std::ofstream(save / "settings.xml")
				<< "<?xml version=\"1.0\"?>\n<Settings>\n\t<Setting Key=\"Screen.Brightness\" Value=\"nan\" />\n</Settings>\n";

			std::optional<float> brightness;
			const int code = driver.Run([&](ProgramDriver& d) {
				if (!ThroughTheStartUpScreens(d) || !NewGameToTheHub(d, outset, tiles))
					return;
				brightness = d.Probe<float>([] { return GetGameWindow().brightness; });
				const std::optional<std::optional<fpVector2>> start = d.Probe<std::optional<fpVector2>>(PlayerMiddle);
				if (!start || !*start)
					return d.Fail("a walk in the hub", "no player");
				// Two tiles towards the way out, which the hub leaves open.
				const float x = (*start)->x + (door->at.x > (*start)->x ? 240.0f : -240.0f);
				WalkTo(d, x, 40.0f, "a walk in the hub");
			});
			EXPECT_EQ(code, 0);
			ASSERT_FALSE(driver.Failed());
			EXPECT_EQ(brightness, 0.5f) << "the brightness the frames are drawn at";
			const std::string settings = ReadText(save / "settings.xml");
			EXPECT_NE(settings.find("<Setting Key=\"Screen.Brightness\" Value=\"0.5\" />"), std::string::npos) << settings;
			EXPECT_EQ(LogLines(driver.LogFile(), "Stored setting Screen.Brightness = 'nan' is not a finite number").size(), 1u);
			EXPECT_EQ(LogLines(driver.LogFile(), "controls.cfg binds no button to menu_up, ").size(), 1u);
			ExpectACleanLog(driver);
		}
	}
}
