#include "ArenaChapelStages.h"
#include "ProgramDriver.h"
#include "SaveStages.h"
#include "Stages.h"
#include "WaveRecording.h"

#include <gtest/gtest.h>

#include <cstdint>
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

		// The folder of the saved game to go on from, VEK_RESUME_FOLDER, and
		// this test's own copy of it, VEK_CHAPEL_FOLDER; CTest gives both to
		// end_to_end_chapel_arena after end_to_end_save. Run alone, it skips.
		std::optional<fs::path> Folder(const char* variable)
		{
			const char* folder = std::getenv(variable);
			if (folder == nullptr || folder[0] == '\0')
				return std::nullopt;
			return fs::path(folder);
		}

		// The saved game after the Sentinel continued in a new process, on a
		// copy of its folder, as a new user plays on: from the hub down the
		// chapel's door, through the crypt into the arena, the Priest beaten,
		// and back to the hub, where entering saves.
		TEST(Chapel, TheSavedGameGoesOnThroughTheCryptToBeatThePriest)
		{
			const std::optional<fs::path> resume = Folder("VEK_RESUME_FOLDER");
			const std::optional<fs::path> folder = Folder("VEK_CHAPEL_FOLDER");
			if (!resume || !folder)
				GTEST_SKIP() << "runs as CTest's end_to_end_chapel_arena, after end_to_end_save";
			const SavedState saved = ReadSavedState(*resume / "saved.txt");
			ASSERT_FALSE(saved.empty()) << "nothing saved in " << *resume;
			fs::remove_all(*folder);
			fs::create_directories(folder->parent_path());
			fs::copy(*resume, *folder, fs::copy_options::recursive);
			const Outset outset = ReadNewGameOutset();
			ProgramDriver::Options options;
			options.documents = *folder / "Documents";
			ProgramDriver driver(options);
			const std::vector<Hsv> tiles = TileColours(driver, outset);
			const std::optional<GraphDoor> down = FindGraphDoor(outset.level, "to_chapel");
			ASSERT_TRUE(down) << "no door to_chapel in " << outset.level;
			const std::string crypt = down->toLevel;
			const std::optional<GraphDoor> on = FindGraphDoor(crypt, "to_chapel_arena");
			ASSERT_TRUE(on) << "no door to_chapel_arena in " << crypt;
			const std::string arena = on->toLevel;

			const fs::path snapshot = *folder / "saved.txt";
			std::vector<std::int32_t> phases;
			std::int64_t continued = 0;
			const int code = driver.Run([&](ProgramDriver& d) {
				const auto going = [&d] { return !d.Failed() && !testing::Test::HasFatalFailure(); };
				if (!ContinueTheSavedGame(d, saved, tiles, outset.level))
					return;
				continued = d.WaveMark();
				if (going())
					ThroughTheDoor(d, outset.level, "to_chapel");
				if (going())
					ThroughTheDoor(d, crypt, "to_chapel_arena");
				if (going())
					phases = BeatThePriest(d, arena);
				if (going())
					ThroughTheDoor(d, arena, "from_crypt");
				if (going())
					SaveQuitAndLeave(d, outset.level, snapshot);
			});
			EXPECT_EQ(code, 0) << "the main menu's exit";
			ASSERT_FALSE(driver.Failed());
			EXPECT_EQ(phases, (std::vector<std::int32_t>{0, 1, 2, 3}));
			const SavedState after = ReadSavedState(snapshot);
			EXPECT_EQ(after.count("level") ? after.at("level") : "", outset.level);
			EXPECT_EQ(after.count("quest quest_chapel") ? after.at("quest quest_chapel") : "", "completed");
			EXPECT_TRUE(after.count("visited " + crypt)) << "the crypt's state is in the save";
			EXPECT_TRUE(after.count("visited " + arena)) << "the arena's state is in the save";
			ExpectACleanLog(driver);

			// Each sound is not in the stretch before its event. A mark comes a
			// little after what it marks, and the Priest shoots as soon as
			// its fight begins and the player's first swing strikes it: its
			// shot is not heard before the arena, its hurt not before the
			// fight.
			const std::optional<std::int64_t> inTheArena = driver.WaveAt("through the door to_chapel_arena into " + arena);
			const std::optional<std::int64_t> fighting = driver.WaveAt(PriestFightBegins);
			ASSERT_TRUE(inTheArena && fighting) << "the arena's arrival or the fight was not marked";
			const WaveRecording wave = ReadWave(driver.WaveFile());
			const struct
			{
				const char* sound;
				std::int64_t begin;
				std::int64_t end;
			} stretches[] = {
				{"music_chapel_arena", continued, *inTheArena},
				{"priest_shot", continued, *inTheArena},
				{"priest_hurt", *inTheArena, *fighting},
			};
			for (const auto& stretch : stretches)
			{
				const SoundSearch search = driver.Sounds().Find(wave, stretch.begin, stretch.end, stretch.sound);
				EXPECT_EQ(search.error, "") << stretch.sound;
				EXPECT_FALSE(search.found) << stretch.sound << " sounds before its event";
			}
		}
	}
}
