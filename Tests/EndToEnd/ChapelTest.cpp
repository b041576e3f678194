#include "ArenaChapelStages.h"
#include "BetweenStages.h"
#include "ChapelStages.h"
#include "ProgramDriver.h"
#include "SaveStages.h"
#include "Stages.h"
#include "WaveRecording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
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

		// Goes on from the game the play-through saved after the Sentinel (a
		// copy of its folder, which the next process of that pair still needs
		// as it was), as a new user plays on: from the hub across the chapel's
		// crypt into its hall, the Priest beaten, back through the crypt to
		// the hub, where entering saves; out into the crypt again, seen as it
		// was left, and home, saved once more; by the town's tube down to the
		// waystation, whose archivist sets the tubes' quest, home by its tube,
		// saved again and left.
		TEST(Chapel, ThePlayerCrossesTheCryptBeatsThePriestAndComesBackToTheHub)
		{
			// The folder of the saved game to go on from, and this test's own
			// copy of it.
			const std::optional<fs::path> resume = FolderOf("VEK_RESUME_FOLDER");
			const std::optional<fs::path> folder = FolderOf("VEK_CHAPEL_FOLDER");
			if (!resume || !folder)
				GTEST_SKIP() << "runs as CTest's end_to_end_chapel, after end_to_end_save";
			const SavedState saved = ReadSavedState(*resume / "saved.txt");
			ASSERT_FALSE(saved.empty()) << "nothing saved in " << *resume;
			CopyTheSavedFolder(*resume, *folder);
			const fs::path snapshot = *folder / "saved.txt";
			const Outset outset = ReadNewGameOutset();
			ProgramDriver driver(OnTheFolder(*folder));
			const std::vector<Hsv> hubTiles = TileColours(driver, outset);
			const std::vector<Hsv> cryptTiles = CryptTileColours(driver);
			ASSERT_FALSE(cryptTiles.empty()) << "the crypt's tile pictures";
			const std::optional<GraphDoor> on = FindGraphDoor(ChapelCrypt, "to_chapel_arena");
			ASSERT_TRUE(on) << "no door to_chapel_arena in " << ChapelCrypt;
			const std::string arena = on->toLevel;

			std::vector<std::int32_t> phases;
			std::int64_t continued = 0;
			// The hub's door to the crypt offered the first time: the second
			// trip's offer takes its mark's place later.
			std::optional<std::int64_t> toTheCrypt;
			const int code = driver.Run([&](ProgramDriver& d) {
				const auto going = [&d] { return !d.Failed() && !testing::Test::HasFatalFailure(); };
				if (!ContinueTheSavedGame(d, saved, hubTiles, outset.level))
					return;
				// A player back in the town stands a moment as its music comes
				// in. The stretches that must not hold the crypt's sounds begin
				// once that music has settled: in its crossfade from the menu's
				// theme a third piece can pass for the mix.
				const std::int64_t back = d.WaveMark();
				constexpr std::int64_t Settled = 3 * ProgramDriver::WaveRate / 2;
				if (!d.WaitForRecording(back + Settled + 2 * ProgramDriver::WaveRate, "standing in the town"))
					return;
				continued = back + Settled;
				if (going())
				{
					CrossTheCrypt(d, outset.level, cryptTiles);
					toTheCrypt = d.WaveAt("the door to_chapel offered");
				}
				if (going())
					phases = BeatThePriest(d, arena);
				if (going())
					BackThroughTheCrypt(d, outset.level);
				if (going())
					SeeTheSave(d, outset.level, snapshot);
				// Out to the crypt and back: what was done there stays done.
				if (going())
					IntoTheCryptAndBack(d, outset.level);
				if (going())
					SeeTheSave(d, outset.level, snapshot);
				// By the town's tube down to the waystation, where the
				// archivist sets the tubes' quest, and home by its tube.
				if (going())
					TheTubesQuestAndHomeByTube(d, outset.level, snapshot);
				if (going())
					QuitToTheMainMenu(d);
				if (going())
					LeaveTheProgram(d);
			});
			EXPECT_EQ(code, 0) << "the main menu's exit";
			ASSERT_FALSE(driver.Failed());
			EXPECT_EQ(phases, (std::vector<std::int32_t>{0, 1, 2, 3}));
			// What the game read back from its save, as the last save stage
			// wrote it down.
			const SavedState after = ReadSavedState(snapshot);
			EXPECT_EQ(after.count("level") ? after.at("level") : "", outset.level);
			EXPECT_EQ(after.count("quest quest_chapel") ? after.at("quest quest_chapel") : "", "completed");
			EXPECT_EQ(after.count("quest quest_tubes") ? after.at("quest quest_tubes").substr(0, 11) : "", "in_progress");
			EXPECT_TRUE(after.count("visited " + std::string(ChapelCrypt))) << "the crypt's state is in the save";
			EXPECT_TRUE(after.count("visited " + arena)) << "the hall's state is in the save";
			ExpectACleanLog(driver);

			// Each sound is not in the stretch before its event, up to 20 s of
			// it. A mark comes a little after what it marks, and under load
			// an arrival's mark comes well after its level began to play: the
			// crypt's sounds are not heard before its door was first offered, the
			// hall's music and the Priest's shot not before the hall's door
			// was (and the Priest shoots as soon as its fight begins), its
			// hurt not before the arrival in the hall.
			const std::optional<std::int64_t> toTheHall = driver.WaveAt("the door to_chapel_arena offered");
			const std::optional<std::int64_t> inTheHall = driver.WaveAt("through the door to_chapel_arena into " + arena);
			const std::optional<std::int64_t> fighting = driver.WaveAt(PriestFightBegins);
			ASSERT_TRUE(toTheCrypt && toTheHall && inTheHall && fighting) << "a door, an arrival or the fight was not marked";
			const WaveRecording wave = ReadWave(driver.WaveFile());
			// From the town's music settled on: the player stood there two
			// seconds more, longer than any of the cues.
			const auto before = [continued](std::int64_t event) {
				return std::max(continued, event - 20 * std::int64_t(ProgramDriver::WaveRate));
			};
			const struct
			{
				const char* sound;
				std::int64_t begin;
				std::int64_t end;
			} stretches[] = {
				{"music_chapel", before(*toTheCrypt), *toTheCrypt},
				{"music_alarm", before(*toTheCrypt), *toTheCrypt},
				{"bat_spawn", before(*toTheCrypt), *toTheCrypt},
				{"ghost_possess", before(*toTheCrypt), *toTheCrypt},
				{"music_chapel_arena", before(*toTheHall), *toTheHall},
				{"priest_shot", before(*toTheHall), *toTheHall},
				{"priest_hurt", *inTheHall, *fighting},
			};
			for (const auto& stretch : stretches)
			{
				const SoundSearch search = driver.FindSound(wave, stretch.begin, stretch.end, stretch.sound);
				EXPECT_EQ(search.error, "") << stretch.sound;
				EXPECT_FALSE(search.found) << stretch.sound << " sounds before its event";
			}
		}
	}
}
