#include "CaveStages.h"
#include "EndingStages.h"
#include "FoundryStages.h"
#include "Game/Entities/BossColossusComponent.h"
#include "LevelProbes.h"
#include "ProgramDriver.h"
#include "SaveStages.h"
#include "Stages.h"
#include "Support/FrontEndStates.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <numeric>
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

		// Goes on from the game the chapel's run saved in the hub (a copy of
		// its folder), as a new user plays on: into the foundry's yard, by its
		// tube to the waystation and back; east through the foundry, yard,
		// hall, the belts' wall, belts and gallery to the furnace's door, into
		// the Colossus's arena and out again into the foundry, found as it
		// was left, and back in, where she waits; her fight fought from the
		// door's side through all her phases, a ledge she smashed seen grown
		// back, to her end: the foundry's quest complete, the last words on
		// the black, the game saved as finished, the end's credits and
		// ranking, the main menu, and the program left.
		// How far her fight is fought: to her end, her phase count (6). A
		// lower phase stops the fight once that phase has begun and quits to
		// the main menu from the arena.
		constexpr std::int32_t UntilPhase = 6;

		void Print(const char* what, const std::set<std::string>& names)
		{
			std::string line;
			for (const std::string& name : names)
				line += " " + name;
			std::cout << what << " (" << names.size() << "):" << line << "\n";
		}

		TEST(Foundry, ThroughTheFoundryToTheColossus)
		{
			const std::optional<fs::path> chapel = FolderOf("VEK_CHAPEL_FOLDER");
			const std::optional<fs::path> folder = FolderOf("VEK_FOUNDRY_FOLDER");
			if (!chapel || !folder)
				GTEST_SKIP() << "runs as CTest's end_to_end_foundry, after end_to_end_chapel";
			const SavedState saved = ReadSavedState(*chapel / "saved.txt");
			ASSERT_FALSE(saved.empty()) << "nothing saved in " << *chapel;
			CopyTheSavedFolder(*chapel, *folder);
			const Outset outset = ReadNewGameOutset();
			ProgramDriver::Options options = OnTheFolder(*folder);
			options.stageLimit = std::chrono::seconds(60);
			ProgramDriver driver(options);
			const std::vector<Hsv> hubTiles = TileColours(driver, outset);
			const std::vector<Hsv> foundryTiles = LevelTileColours(driver, FoundryWorks);
			const std::vector<Hsv> arenaTiles = LevelTileColours(driver, ColossusArena);
			ASSERT_FALSE(foundryTiles.empty() || arenaTiles.empty()) << "the foundry's or the arena's tile pictures";

			std::optional<FoundryView> left;
			std::optional<FoundryView> revisited;
			std::string quest;
			ColossusFight fight;
			ColossusEnd end;
			bool reachedHerEnd = false;
			std::optional<FoundryKinds> kinds;
			const int code = driver.Run([&](ProgramDriver& d) {
				const auto going = [&d] { return !d.Failed() && !testing::Test::HasFatalFailure(); };
				const auto noting = std::make_shared<FoundryKinds>();
				const std::shared_ptr<const void> keeping = NoteTheFoundryKinds(d, noting);
				if (!ContinueTheSavedGame(d, saved, hubTiles, outset.level))
					return;
				float windPace = 0.0f;
				if (!IntoTheFoundry(d, outset.level, foundryTiles) || !ByTheTubesToTheWaystationAndBack(d) ||
					!ThroughTheYard(d, windPace) ||
					!ThroughTheHall(d, windPace) || !OverTheBeltsWall(d) || !ThroughTheBelts(d) ||
					!ThroughTheGallery(d))
					return;
				left = d.Probe<std::optional<FoundryView>>(ReadFoundry).value_or(std::nullopt);
				if (!IntoTheArena(d, arenaTiles))
					return;
				// Out through the arena's door before her fight, and in again:
				// the foundry's state comes back from the snapshot the game
				// took of it on leaving.
				if (!ThroughTheDoor(d, ColossusArena, "from_foundry"))
					return;
				revisited = d.Probe<std::optional<FoundryView>>(ReadFoundry).value_or(std::nullopt);
				const std::optional<std::optional<SavedState>> played = d.Probe<std::optional<SavedState>>(PlayedState);
				if (played && *played && (*played)->count("quest quest_foundry"))
					quest = (*played)->at("quest quest_foundry");
				if (!IntoTheArena(d, arenaTiles))
					return;
				// She waits for the player to step onto her ledges.
				if (!d.Reach({"the Colossus waiting in her arena", [] {
						const BossColossusComponent* boss = Of<BossColossusComponent>(FirstOf("colossus"));
						return boss != nullptr && boss->script.phaseIndex == 0;
					},
					nullptr}))
					return;
				const std::optional<std::int64_t> arrived = d.WaveAt(InTheArena);
				const std::optional<std::int32_t> phases = d.Probe<std::int32_t>([] {
					const BossColossusComponent* boss = Of<BossColossusComponent>(FirstOf("colossus"));
					return boss != nullptr && boss->definition != nullptr ? std::int32_t(boss->definition->phases.size())
																		  : 0;
				});
				const bool fought = phases && FightTheColossus(d, std::min(UntilPhase, *phases), fight);
				kinds = d.Probe<FoundryKinds>([noting] { return *noting; });
				if (!fought)
					return;
				// Her end plays on while the recording is listened to: seen
				// first.
				const bool toHerEnd = UntilPhase >= *phases;
				if (toHerEnd && !SeeHerEnd(d, end))
					return;
				// The arena's music, and her roar as her fight opens.
				const std::optional<std::int64_t> fighting = d.WaveAt("colossus phase 1");
				if (!arrived || !fighting || !d.ExpectSound(*arrived, "music_arena") ||
					!d.ExpectSound(*fighting, "boss_colossus_roar"))
					return;
				// Her cannon's cue as the rocket the player turned left it.
				if (fight.turnedRocketFired &&
					!d.ExpectSound(*fight.turnedRocketFired - ProgramDriver::WaveRate / 4, "priest_shot",
						*fight.turnedRocketFired + ProgramDriver::WaveRate))
					return;
				// The foundry's music, heard in the hall's calm, away from the
				// yard's storm: from the walk's start there up to the podium,
				// before the hook's throws and the leaps over the chasm sound
				// over it.
				const std::optional<std::int64_t> intoTheCalm = d.WaveAt(IntoTheFoundryCalm);
				const std::optional<std::int64_t> atThePodium = d.WaveAt(HookTaken);
				if (!intoTheCalm || !atThePodium || !d.ExpectSound(*intoTheCalm, "music_foundry", *atThePodium))
					return;
				if (going() && !toHerEnd)
					QuitToTheMainMenu(d);
				// The finished game goes on in the town, and the main menu it
				// is left for plays the end no more.
				if (going() && toHerEnd && end.saved && !OnInTheTownAfterTheEnd(d, *end.saved, hubTiles, outset.level))
					return;
				if (going())
					LeaveTheProgram(d);
				reachedHerEnd = toHerEnd;
			});
			EXPECT_EQ(code, 0) << "the main menu's exit";
			// Knocked down from the air into the lava and struck there, phase
			// after phase, until she was spent.
			std::vector<std::int32_t> phases(std::size_t(UntilPhase) + 1);
			std::iota(phases.begin(), phases.end(), 0);
			EXPECT_EQ(fight.phases, phases) << "her phases in order";
			EXPECT_TRUE(fight.barDrawn) << "her boss bar was not drawn";
			EXPECT_TRUE(fight.states.count(1) && fight.states.count(2)) << "she never fell into the lava";
			EXPECT_TRUE(fight.ledgeGrownBack) << "no ledge grew in as her fight reset the ground";
			EXPECT_THAT(
				LogLines(driver.LogFile(), "INFO: Generating tile overlay #"), testing::Not(testing::IsEmpty()));
			// Between her falls: she rushed at the player.
			EXPECT_GE(fight.rushes, 1) << "she never rushed at the player";
			// A rush that meets the player stops there: from her perch by
			// the player it is a short dash.
			EXPECT_GE(fight.fastestRush, 600.0f) << "no rush of hers came at a dash";
			EXPECT_GE(fight.furthestRush, 60.0f) << "no rush of hers carried her across";
			// A rocket is turned only when it flies far enough to be met: in
			// about one run in five none does, so a turned one is listened
			// for when there was one, and not required.
			// What the foundry and her arena are made of, and what their trees
			// ran.
			if (kinds)
			{
				Print("foundry component kinds", kinds->components);
				Print("foundry tree kinds", kinds->treeKinds);
				Print("foundry tree kinds run", kinds->ran);
				for (const char* kind :
					{"BossColossusComponent", "ActorComponent", "CrusherComponent", "TurretComponent", "FuseComponent",
						"BlockerComponent", "ConveyorComponent", "AudioComponent", "PushComponent", "RopeComponent",
						"ForceGeneratorComponent", "GateComponent", "PodiumComponent", "SandstormComponent",
						"ScreenParticleEffectComponent", "TextureOverlayComponent"})
					EXPECT_TRUE(kinds->components.count(kind)) << kind << " in the foundry or her arena";
				// The trees of what stands in the foundry: the guards', the
				// bell's, the valve's, the crate's and the turret's.
				for (const char* kind : {"Attack", "StartAttack", "InterruptAttack", "IsReady", "Armor",
						 "ResetEnemyKillCounter", "Turret", "Kill", "Spawn", "Drop", "Interact", "Noise"})
					EXPECT_TRUE(kinds->treeKinds.count(kind)) << kind << " in the foundry's trees";
				// Run as this player goes: the crate broken, the second turret
				// rested by its tree. The player passes the guards asleep and
				// strikes neither the bell nor the valve, so the guards' nodes,
				// the slag they spit (whose tree holds Spread and
				// ExpireProjectile), Noise and Interact never run here.
				for (const char* kind : {"Drop", "Kill", "Turret"})
					EXPECT_TRUE(kinds->ran.count(kind)) << kind << " run in the foundry";
			}
			else
				ADD_FAILURE() << "the foundry's kinds were not read";
			ASSERT_FALSE(driver.Failed());
			ASSERT_TRUE(left && revisited) << "the foundry was not read as left and as found again";
			EXPECT_TRUE(left->gateOpen && !left->beltOn && left->beltSpeedFactor == 0.0f && left->podiumUsed &&
				left->podiumFronts == 1 && left->rubble == 0 && left->doorUnblocked && left->barrels == 0 &&
				!left->turretActive && left->ingotHits == 1 && left->deflectPodiumUsed)
				<< "the foundry as it was left";
			EXPECT_EQ(CompareFoundries(*left, *revisited), "") << "the foundry found again";
			EXPECT_EQ(quest, "in_progress beat_colossus=0 clear_furnace_door=1") << "quest_foundry after the door";
			if (reachedHerEnd)
			{
				EXPECT_TRUE(end.held) << "the player moved on through the farewell";
				EXPECT_EQ(end.quest, "completed") << "quest_foundry at her end";
				ASSERT_TRUE(end.saved) << "the end's save was not read";
				EXPECT_EQ(end.saved->at("quest quest_foundry"), "completed") << "quest_foundry as the end saved it";
				EXPECT_EQ(end.saved->at("entrance"), "") << "the finished game starts the town afresh";
				EXPECT_EQ(end.gamesFinished, 1) << "games finished in this save folder";
				EXPECT_TRUE(end.finishUnlocked) << "ach_finish_game was locked as the credits showed";
				// For the next process, which goes on from the finished game.
				WriteSavedState(*folder / EndedSnapshot, *end.saved);
			}
			ExpectACleanLog(driver);
			// The podiums' gain banners among them: each text fitted its label.
			EXPECT_THAT(LogLines(driver.LogFile(), "Could not display full string"), testing::IsEmpty());
		}
	}
}
