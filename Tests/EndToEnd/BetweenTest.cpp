#include "BetweenStages.h"
#include "ProgramDriver.h"
#include "SaveStages.h"
#include "Stages.h"
#include "StoryStages.h"
#include "SystemStages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		namespace fs = std::filesystem;
		using namespace test;

		// The crystals the first run left in the waystation, written beside
		// its save for the continue to count again.
		fs::path CrystalsFile(const fs::path& folder) { return folder / "crystals.txt"; }

		// The pair's stages come quickly: a minute each at most.
		ProgramDriver::Options WithinAMinute(const fs::path& folder)
		{
			ProgramDriver::Options options = OnTheFolder(folder);
			options.stageLimit = std::chrono::seconds(60);
			return options;
		}

		// West to the vault's door, through the scene it starts, if any.
		bool ThroughTheVaultsScene(ProgramDriver& d, const std::string& hub)
		{
			const std::optional<GraphDoor> door = FindGraphDoor(hub, "to_vault");
			if (!door)
			{
				d.Fail("the vault's door", "no door to_vault in " + hub);
				return false;
			}
			return WalkThroughAnyScene(d, door->at.x, "towards the vault's door");
		}

		void Print(const char* what, const std::set<std::string>& names)
		{
			std::string line;
			for (const std::string& name : names)
				line += " " + name;
			std::cout << what << " (" << names.size() << "):" << line << "\n";
		}

		// Back in the waystation with the minimap owned: the sign that
		// points a player without it at the podium is not made again.
		bool NoSignInTheWaystation(ProgramDriver& d)
		{
			const std::optional<std::optional<WaystationView>> view =
				d.Probe<std::optional<WaystationView>>(ReadWaystation);
			if (!view || !*view)
				return false;
			EXPECT_EQ((*view)->signs, 0u) << "the minimap's sign in the waystation with the minimap owned";
			// Out of the tube beside it, the minimap marks the tube.
			EXPECT_EQ(IconOnTheMinimap(d, "waystation_teleporter_01"), "");
			return true;
		}

		// What the way through the waystation leaves in the save, as the
		// save stage wrote it down.
		void ExpectTheWaystationKept(const SavedState& saved, const std::string& hub)
		{
			const auto line = [&saved](const std::string& key) { return saved.count(key) ? saved.at(key) : ""; };
			EXPECT_EQ(line("level"), hub);
			EXPECT_EQ(line("quest quest_find_map"), "completed");
			EXPECT_NE(line("quest quest_tubes"), "") << "the tubes' quest begun";
			EXPECT_TRUE(saved.count("visited " + std::string(Waystation))) << "the waystation's state is in the save";
		}

		// Goes on from the game the play-through saved after the Sentinel (a
		// copy of its folder), as a new user plays on: the town's tube and
		// its map; down into the waystation, where the archivist begins the
		// tubes' quest, the podium gives the minimap and his map quest is
		// done; back in by tube, the minimap's sign is gone; the wheel opens
		// the gate, the hollow's shelf is dug through into its crawl with the
		// crystal and the beetles; the pocket's lantern and the compass under
		// the snakestone chain each earn the archivist's reward, and the
		// hollow's stair, pinged and open now, leads up into the town, which
		// saves. Then left. On the way the waystation's own kinds of thing
		// are made and the archivist's script runs its signals and reward.
		TEST(Between, ThePlayerTakesTheMinimapInTheWaystationAndClimbsOutOfTheHollow)
		{
			// The folder of the saved game to go on from, and this pair's own
			// copy of it.
			const std::optional<fs::path> resume = FolderOf("VEK_RESUME_FOLDER");
			const std::optional<fs::path> folder = FolderOf("VEK_BETWEEN_FOLDER");
			if (!resume || !folder)
				GTEST_SKIP() << "runs as CTest's end_to_end_between, after end_to_end_save";
			const SavedState saved = ReadSavedState(*resume / "saved.txt");
			ASSERT_FALSE(saved.empty()) << "nothing saved in " << *resume;
			CopyTheSavedFolder(*resume, *folder);
			const fs::path snapshot = *folder / "saved.txt";
			const Outset outset = ReadNewGameOutset();
			ProgramDriver driver(WithinAMinute(*folder));
			const std::vector<Hsv> hubTiles = TileColours(driver, outset);

			const auto story = std::make_shared<StoryNotes>();
			const auto kinds = std::make_shared<WaystationNotes>();
			std::optional<StoryNotes> noted;
			std::optional<WaystationNotes> carried;
			const int code = driver.Run([&](ProgramDriver& d) {
				const auto going = [&d] { return !d.Failed() && !testing::Test::HasFatalFailure(); };
				const std::shared_ptr<const void> noting = NoteTheStory(d, story);
				const std::shared_ptr<const void> carrying = NoteTheWaystation(d, kinds);
				if (!ContinueTheSavedGame(d, saved, hubTiles, outset.level))
					return;
				if (going())
					AtTheHubTube(d, outset.level);
				if (going())
					TheArenaTubeAndTheMouse(d, outset.level);
				// The elder's scene at the vault's door, a few steps west of
				// the waystation's, takes a player who walks that far; met
				// first, as a new player would, it cannot catch the walk to
				// the door.
				if (going())
					ThroughTheVaultsScene(d, outset.level);
				if (going())
					IntoTheWaystation(d, outset.level);
				if (going())
					TheMusicBoxOnlyNear(d);
				if (going())
					TheArchivistAndThePodium(d);
				if (going())
					TheHumOnlyNear(d);
				// Up to the hub by the tubes' quick jump, and back by its
				// quick return.
				if (going())
					QuickJumpBetweenTubes(d, "waystation_teleporter_01", outset.level, outset.level + "_teleporter_01");
				if (going())
					QuickJumpBetweenTubes(
						d, outset.level + "_teleporter_01", Waystation, "waystation_teleporter_01", NoSignInTheWaystation);
				if (going())
					ThroughTheHollow(d, outset.level);
				carried = d.Probe<WaystationNotes>([kinds] { return *kinds; });
				noted = d.Probe<StoryNotes>([story] { return *story; });
				if (going())
					SeeTheSave(d, outset.level, snapshot);
				if (going())
					TheNormalMap(d, outset.level, {"to_arena", "to_waystation", "hollow_stair"});
				if (going())
					QuitToTheMainMenu(d);
				if (going())
					LeaveTheProgram(d);
			});
			if (noted)
			{
				Print("script node kinds", noted->kinds);
				Print("evaluated", noted->evaluated);
				for (const char* kind : {"SignalIn", "CollectorReward", "SignalOut"})
					EXPECT_TRUE(noted->evaluated.count(kind)) << kind << " run by the archivist's talks";
			}
			else
				ADD_FAILURE() << "the script's notes were not read";
			if (carried)
			{
				std::ofstream(CrystalsFile(*folder)) << carried->crystals << "\n";
				std::cout << "crystals on leaving the waystation: " << carried->crystals << "\n";
				Print("the waystation's components", carried->components);
				for (const char* kind : {"CellComponent", "FilterComponent", "SpawnSoundComponent"})
					EXPECT_TRUE(carried->components.count(kind)) << kind << " in the waystation";
			}
			else
				ADD_FAILURE() << "the waystation's notes were not read";
			EXPECT_EQ(code, 0) << "the main menu's exit";
			ASSERT_FALSE(driver.Failed());
			ExpectTheWaystationKept(ReadSavedState(snapshot), outset.level);
			ExpectACleanLog(driver);
		}

		// A new process on that save: the game as it was left, and down the
		// stair it came up, open still, the waystation with the minimap
		// framed, no glow over it and no reward waiting on it, the stair no
		// longer pinged, no sign, the podium silent and used,
		// both finds seen, both blueprints and all its secrets kept, the
		// crystals as they grew and the beetles as many as before, each in
		// its zone.
		TEST(Between, ANewProcessFindsTheWaystationAsItWasLeft)
		{
			const std::optional<fs::path> folder = FolderOf("VEK_BETWEEN_FOLDER");
			if (!folder)
				GTEST_SKIP() << "runs as CTest's end_to_end_between_continue, after end_to_end_between";
			const SavedState saved = ReadSavedState(*folder / "saved.txt");
			ASSERT_FALSE(saved.empty()) << "nothing saved in " << *folder;
			const Outset outset = ReadNewGameOutset();
			ProgramDriver driver(WithinAMinute(*folder));
			const std::vector<Hsv> hubTiles = TileColours(driver, outset);

			std::optional<WaystationView> view;
			std::optional<int> secrets;
			std::string returnTube;
			const int code = driver.Run([&](ProgramDriver& d) {
				const auto going = [&d] { return !d.Failed() && !testing::Test::HasFatalFailure(); };
				if (!ContinueTheSavedGame(d, saved, hubTiles, outset.level))
					return;
				if (going())
					IntoTheWaystation(d, outset.level, "from_hollow");
				if (going())
					TheMinimapWithoutAGlow(d);
				// Come in by the stair, it is used: no ping on it.
				if (going())
					TheStairsPing(d, true);
				if (going())
					secrets = SecretsOnTheMap(d);
				if (going())
					TheNormalMap(d, outset.level, {"from_hollow", "hollow_stair"});
				if (going())
					view = d.Probe<std::optional<WaystationView>>(ReadWaystation).value_or(std::nullopt);
				if (going())
					returnTube = d.Probe<std::string>(KeptReturnTube).value_or("");
			});
			EXPECT_EQ(code, 0);
			ASSERT_FALSE(driver.Failed());
			ExpectTheWaystationKept(saved, outset.level);
			ASSERT_TRUE(view) << "the waystation was not read";
			EXPECT_FALSE(view->podiumMusic) << "the podium's music after the load";
			EXPECT_TRUE(view->podiumUsed);
			EXPECT_TRUE(view->questGatedPings.has_value()) << "the minimap after the load";
			EXPECT_EQ(view->questGatedPings.value_or(1), 0u) << "doors the minimap keeps for a quest";
			EXPECT_GT(view->crystals, 1u) << "the grown crystals after the load";
			std::size_t left = 0;
			EXPECT_TRUE(bool(std::ifstream(CrystalsFile(*folder)) >> left)) << "the crystals the first run counted";
			EXPECT_EQ(view->crystals, left) << "the crystals after the load against those left in the waystation";
			EXPECT_LE(view->crystals, 13u);
			EXPECT_TRUE(view->generationsRight);
			EXPECT_EQ(view->beetles, 3u) << "the beetles after the load";
			EXPECT_TRUE(view->beetlesZoned);
			EXPECT_EQ(view->findsSeen, 2u) << "the finds seen on the collectibles after the load";
			EXPECT_EQ(view->blueprints, 2u) << "the archivist's blueprints after the load";
			EXPECT_EQ(view->mapPointers, 0u) << "a reward pointer on the minimap with both rewards given";
			EXPECT_EQ(view->signs, 0u) << "the minimap's sign after the load";
			EXPECT_EQ(returnTube, "waystation_teleporter_01") << "the hub's quick return after the load";
			EXPECT_EQ(secrets.value_or(-1), 100) << "the waystation's secrets after the load";
			ExpectACleanLog(driver);
		}
	}
}
