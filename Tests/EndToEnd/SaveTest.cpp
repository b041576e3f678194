#include "CaveStages.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Game/Definitions/ResourceDefinition.h"
#include "Game/Ingame.h"
#include "Game/State/Persistent.h"
#include "ProgramDriver.h"
#include "QuestStages.h"
#include "SaveStages.h"
#include "Stages.h"
#include "Support/FrontEndStates.h"
#include "TrialStages.h"
#include "WaveRecording.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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
		TEST(Save, ANewPlayerPlaysTheDemoThroughThenSavesOnTheWayBackAndLeaves)
		{
			const std::optional<fs::path> folder = FolderOf("VEK_RESUME_FOLDER");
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
			// Where each event's stretch of the recording begins: the way to
			// the cave and its arrival, the ore's dig, the way to the vendor
			// and the sale, the challenge cave's arrival, the arena's arrival
			// and the fight.
			std::int64_t talked = 0;
			std::int64_t inTheCave = 0;
			std::int64_t digging = 0;
			std::int64_t backInTheHub = 0;
			std::int64_t selling = 0;
			std::int64_t sold = 0;
			std::vector<std::string> saleCues;
			std::optional<std::int64_t> inTheTrial;
			std::optional<std::int64_t> inTheArena;
			std::optional<std::int64_t> fighting;
			std::optional<std::int64_t> stomping;
			std::optional<std::int64_t> beaten;
			const std::optional<GraphDoor> arenaDoor = FindGraphDoor(outset.level, "to_arena");
			ASSERT_TRUE(arenaDoor) << "no door to_arena in " << outset.level;
			const int code = driver.Run([&](ProgramDriver& d) {
				const auto going = [&d] { return !d.Failed() && !testing::Test::HasFatalFailure(); };
				// A careful new player lives through the demo: a death is its
				// own failure, not a stage that never comes after it.
				const std::shared_ptr<const void> alive = FailOnThePlayersDeath(d);
				if (!StartANewGame(d, outset, tiles))
					return;
				// The demo played through as the main quest leads: the elder,
				// the cave's crawler and ore, the trade in the town, the
				// Sentinel; then saved on the way back and left.
				lines = TalkToTheElder(d, outset.level);
				talked = d.WaveMark();
				if (going())
					IntoTheCave(d, outset.level);
				inTheCave = d.WaveMark();
				if (going())
					KillTheCrawler(d);
				digging = d.WaveMark();
				if (going())
					CollectOreForTheFirstUpgrade(d);
				// Each cue once its event has come: the ore's pickup as it
				// reaches the backpack, the sell screen's pop-up, each unit's
				// sale and the tally's end, the challenge cave's music, the
				// arena's music while the fight is on, the Sentinel's shots,
				// its hurt once struck and its stomp after the first phase.
				if (going())
					d.ExpectSound(digging, "resource_pickup");
				if (going())
					BackToTheHub(d, outset.level);
				backInTheHub = d.WaveMark();
				// Each unit sold sounds the gemstones' cue or the other
				// resources' one, rising in pitch through the tally; the
				// cheapest sells first, so its cue is the one at its own pitch.
				const std::optional<std::optional<bool>> firstSoldIsGem = d.Probe<std::optional<bool>>([] {
					const Ingame* game = PlayingGame();
					const Persistent* state = game != nullptr ? game->GetPersistent().get() : nullptr;
					const ResourceDefinition* cheapest = nullptr;
					if (state != nullptr)
						for (const ResourceSlot& slot : state->resourceInventory.slots)
						{
							const ResourceDefinition* resource =
								slot.count > 0 ? DefinitionTable<ResourceDefinition>::Instance().Find(slot.name) : nullptr;
							if (resource && (!cheapest || resource->moneyValue < cheapest->moneyValue))
								cheapest = resource;
						}
					return cheapest ? std::optional<bool>(cheapest->isGemstone) : std::nullopt;
				});
				if (going())
					SellAtTheVendor(d, outset.level);
				// The vendor's answer opens the sell screen.
				selling = d.WaveAt("the vendor's answers").value_or(backInTheHub);
				saleCues = {"resources_pop_up", "sell_all_done"};
				if (firstSoldIsGem && *firstSoldIsGem)
					saleCues.push_back(**firstSoldIsGem ? "sell_gem" : "sell");
				for (const std::string& cue : saleCues)
				{
					if (!going() || !d.ExpectSound(selling, cue))
						break;
				}
				sold = d.WaveMark();
				if (going())
					BuyTheNextPickaxe(d, outset.level);
				if (going())
					ObjectivesDoneInOrder(d, {"talk_to_elder", "earn_money", "better_pickaxe"});
				// The challenge cave cleared, seen on the list there, and home
				// by its way out.
				if (going())
					ClearTheTrialCave(d, outset.level);
				inTheTrial = d.WaveAt("through the door to_trial into trial_cave");
				if (going() && !inTheTrial)
					return d.Fail("the challenge cave's mark", "the way into the challenge cave was not marked");
				// Heard over the stay: the piece fades in as the player
				// digs on at once, and a few seconds of swings and pickups
				// near the door may cover it.
				if (going())
				{
					const std::int64_t least =
						*inTheTrial + std::int64_t(ProgramDriver::MusicSpan * ProgramDriver::WaveRate);
					d.ExpectSound(*inTheTrial, "music_trial",
						std::max(least, d.WaveAt("the objective list marks clear_trial_cave").value_or(least)));
				}
				if (going())
					ObjectivesDoneInOrder(d, {"talk_to_elder", "earn_money", "better_pickaxe", "clear_trial_cave"});
				if (going())
					HomeFromTheTrial(d, outset.level);
				if (going())
					phases = BeatTheSentinel(d, outset.level);
				inTheArena = d.WaveAt("through the door to_arena into " + arenaDoor->toLevel);
				fighting = d.WaveAt("the Sentinel's fight begins");
				stomping = d.WaveAt("sentinel phase 2");
				beaten = d.WaveAt("the main quest completed");
				if (going() && (!inTheArena || !fighting || !stomping || !beaten))
					return d.Fail("the fight's marks", "the arena's arrival, the fight or its end was not marked");
				if (going())
					d.ExpectSound(*inTheArena, "music_arena",
						std::max(*inTheArena + std::int64_t(ProgramDriver::MusicSpan * ProgramDriver::WaveRate),
							*fighting));
				if (going())
					d.ExpectSound(*fighting, "sentinel_shot");
				if (going())
					d.ExpectSound(*fighting, "sentinel_hurt");
				if (going())
					d.ExpectSound(*stomping, "sentinel_stomp");
				if (going())
					SaveQuitAndLeave(d, outset.level, snapshot);
			});
			EXPECT_EQ(code, 0) << "the main menu's exit";
			ASSERT_FALSE(driver.Failed());
			// Both lines of the welcome were read in the talk box: the accept
			// key goes on from line to line and skips nothing.
			EXPECT_EQ(lines, 2) << "the elder's welcome";
			// Every combat phase came, in order; the last, which ends in the
			// removal the fight waited for, can pass between two probes.
			EXPECT_THAT(phases, ::testing::IsSupersetOf({2, 3, 4}));
			EXPECT_TRUE(std::is_sorted(phases.begin(), phases.end())) << ::testing::PrintToString(phases);
			const SavedState saved = ReadSavedState(snapshot);
			EXPECT_EQ(saved.count("level"), 1u) << snapshot;
			EXPECT_TRUE(saved.count("visited ore_cave")) << "the cave's state is in the save";
			EXPECT_TRUE(saved.count("visited trial_cave")) << "the challenge cave's state is in the save";
			EXPECT_TRUE(saved.count("visited sentinel_arena")) << "the arena's state is in the save";
			ExpectACleanLog(driver);

			// Back from the arena the hub's music plays again until the quit
			// to the main menu.
			const std::optional<std::int64_t> home = driver.WaveAt("through the door to " + outset.level);
			const std::optional<std::int64_t> menu = driver.WaveAt(MainMenuStage.name);
			ASSERT_TRUE(home && menu && beaten && inTheTrial && *home > *beaten)
				<< "the challenge cave's arrival or the way back from the arena was not marked";
			const WaveRecording wave = ReadWave(driver.WaveFile());
			const SoundSearch hub = driver.FindSound(wave, *home, *menu, "music_townhub");
			EXPECT_TRUE(hub.found) << "the hub's music after the fight, from " << wave.Seconds(*home) << " s to "
								   << wave.Seconds(*menu) << " s: " << hub.error << " (the best match " << hub.score
								   << " at " << wave.Seconds(hub.at) << " s)";
			// Each sound is not in the stretch before its event: the checks
			// tell the events apart. The ore's pickup is looked for on the way
			// to the cave: in the cave, a wall dug through on the way may hold
			// ore of its own.
			struct Stretch
			{
				std::string sound;
				std::int64_t begin;
				std::int64_t end;
			};
			std::vector<Stretch> stretches = {
				{"resource_pickup", talked, inTheCave},
				{"music_trial", sold, *inTheTrial},
				{"music_arena", sold, *inTheArena},
				{"sentinel_hurt", *inTheArena, *fighting},
				{"sentinel_stomp", *inTheArena, *stomping},
				{"music_townhub", *fighting, *beaten},
			};
			for (const std::string& cue : saleCues)
				stretches.push_back({cue, backInTheHub, selling});
			for (const Stretch& stretch : stretches)
			{
				const SoundSearch search = driver.FindSound(wave, stretch.begin, stretch.end, stretch.sound);
				EXPECT_EQ(search.error, "") << stretch.sound;
				EXPECT_FALSE(search.found) << stretch.sound << " sounds before its event";
			}
		}

		TEST(Save, ANewProcessContinuesTheSavedGameAsItWasLeft)
		{
			const std::optional<fs::path> folder = FolderOf("VEK_RESUME_FOLDER");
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
