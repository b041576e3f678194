#include "CaveStages.h"
#include "Game/Ingame.h"
#include "Game/State/Persistent.h"
#include "ProgramDriver.h"
#include "SaveStages.h"
#include "Stages.h"
#include "StoryStages.h"
#include "Support/FrontEndStates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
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

		// The pair's stages come quickly: a minute each at most.
		ProgramDriver::Options WithinAMinute(const fs::path& folder)
		{
			ProgramDriver::Options options = OnTheFolder(folder);
			options.stageLimit = std::chrono::seconds(60);
			return options;
		}

		std::string Line(const SavedState& saved, const std::string& key)
		{
			return saved.count(key) ? saved.at(key) : std::string();
		}

		// The vault's gifts as the lectern gave them, its door in the town
		// open.
		void ExpectTheVaultsGifts(const std::optional<VaultGifts>& gifts)
		{
			ASSERT_TRUE(gifts.has_value()) << "the gifts were not read";
			EXPECT_TRUE(gifts->doorOpen) << "the vault's door in the town";
			EXPECT_EQ(gifts->pickaxeTier, 3);
			EXPECT_EQ(gifts->biteTier, 1);
			EXPECT_TRUE(gifts->armorBlueprint);
			EXPECT_EQ(gifts->freeCogs, 0);
			EXPECT_TRUE(gifts->questCompleted);
		}

		void Print(const char* what, const std::set<std::string>& names)
		{
			std::string line;
			for (const std::string& name : names)
				line += " " + name;
			std::cout << what << " (" << names.size() << "):" << line << "\n";
		}

		// Goes on from the game the play-through saved after the Sentinel (a
		// copy of its folder), as a new user plays on: in the town the scene
		// at the vault's door gives a cog, which the workbench's tutorial
		// fits, and the door opens; below, the vault: its card, its plate
		// that starts it over, the crank and its lamps, the levers and the
		// gate, the rubble that falls by itself, the guardian, the shaft's
		// lava and lift, and the lectern's gifts; its teleporter home, where
		// the game saves. Then left.
		TEST(Story, ThePlayerOpensTheVaultBelowTheTownAndReadsItsLectern)
		{
			const std::optional<fs::path> resume = FolderOf("VEK_RESUME_FOLDER");
			const std::optional<fs::path> folder = FolderOf("VEK_STORY_FOLDER");
			if (!resume || !folder)
				GTEST_SKIP() << "runs as CTest's end_to_end_story, after end_to_end_save";
			const SavedState saved = ReadSavedState(*resume / "saved.txt");
			ASSERT_FALSE(saved.empty()) << "nothing saved in " << *resume;
			CopyTheSavedFolder(*resume, *folder);
			const fs::path snapshot = *folder / "saved.txt";
			const Outset outset = ReadNewGameOutset();
			ProgramDriver driver(WithinAMinute(*folder));
			const std::vector<Hsv> hubTiles = TileColours(driver, outset);
			const auto notes = std::make_shared<StoryNotes>();
			std::optional<StoryNotes> noted;
			std::optional<VaultGifts> gifts;

			const int code = driver.Run([&](ProgramDriver& d) {
				const auto going = [&d] { return !d.Failed() && !testing::Test::HasFatalFailure(); };
				const std::shared_ptr<const void> watch = NoteTheStory(d, notes);
				if (!ContinueTheSavedGame(d, saved, hubTiles, outset.level))
					return;
				if (going())
					TheSceneAtTheVaultsDoor(d, outset.level);
				if (going())
					TheCogsTutorial(d, outset.level);
				// Then oil for the vault's dark (not before the scene, which
				// a walk west past the vault's door would start), paid for
				// with what the last trip brought home, and with a little more
				// ore when that falls short.
				const std::optional<int> oil =
					d.Probe<std::optional<int>>([] { return NextPrice("lamp_oil"); }).value_or(std::nullopt);
				const std::optional<int> worth = d.Probe<int>([] {
					const Ingame* game = PlayingGame();
					return game != nullptr && game->GetPersistent()
						? game->GetPersistent()->resourceInventory.GetTotalValue() + game->GetPersistent()->money
						: 0;
				});
				ASSERT_TRUE(oil && worth) << "no price for lamp oil";
				if (going() && *worth < *oil)
				{
					IntoTheCave(d, outset.level);
					if (going())
						CollectOreWorth(d, *oil);
					if (going())
						BackToTheHub(d, outset.level);
				}
				if (going())
					SellAtTheVendor(d, outset.level);
				if (going())
					BuyFromTheVendor(d, outset.level, "vendor_option_lamp_oil", "lamp_oil", "lamp oil");
				if (going())
					IntoTheVault(d, outset.level);
				if (going())
					ThePlateStartsTheVaultOver(d);
				if (going())
					TheCrankLightsTheLamps(d);
				if (going())
					TheLeversOpenTheGate(d);
				if (going())
					TheRubbleFalls(d);
				if (going())
					TheGuardian(d);
				if (going())
					TheShaft(d);
				if (going())
					TheLectern(d);
				if (going())
					HomeByTheTeleporter(d, outset.level);
				if (going())
					SeeTheSave(d, outset.level, snapshot);
				if (going())
					gifts = d.Probe<std::optional<VaultGifts>>(ReadVaultGifts).value_or(std::nullopt);
				noted = d.Probe<StoryNotes>([notes] { return *notes; });
				if (going())
					QuitToTheMainMenu(d);
				if (going())
					LeaveTheProgram(d);
			});
			if (noted)
			{
				Print("levels", noted->levels);
				Print("script node kinds", noted->kinds);
				Print("evaluated", noted->evaluated);
				Print("sequences", noted->sequences);
				EXPECT_EQ(noted->evaluated, noted->kinds) << "a kind in the scripts that no later wave ran";
				for (const char* kind : {"And", "Or", "Not", "Xor", "Toggle", "Once", "Delay", "Cooldown", "Alternate",
						 "Always", "Comment", "SettingEquals", "SettingIncrease", "SettingSet", "ZevivavMessage",
						 "AutoSteampack", "ForegroundLiquid", "BuddyConversation", "PayForPriceListItem"})
					EXPECT_TRUE(noted->kinds.count(kind)) << kind << " in the entered levels' scripts";
				for (const char* sequence :
					{"Death", "SteamPack", "WalkTo", "conversation", "enter_door", "exit_door", "zevivav_teleport"})
					EXPECT_TRUE(noted->sequences.count(sequence)) << "the sequence " << sequence << " at the list's front";
			}
			else
				ADD_FAILURE() << "the story's notes were not read";
			EXPECT_EQ(code, 0) << "the main menu's exit";
			ASSERT_FALSE(driver.Failed());
			const SavedState left = ReadSavedState(snapshot);
			EXPECT_EQ(Line(left, "quest quest_vault").rfind("completed", 0), 0u) << Line(left, "quest quest_vault");
			EXPECT_EQ(Line(left, "pickaxe"), "3");
			ExpectTheVaultsGifts(gifts);
			ExpectACleanLog(driver);
		}

		// A new process on that save: the town as it was left, the vault's
		// quest done, its gifts kept and its door open.
		TEST(Story, ANewProcessFindsTheVaultsGiftsKept)
		{
			const std::optional<fs::path> folder = FolderOf("VEK_STORY_FOLDER");
			if (!folder)
				GTEST_SKIP() << "runs as CTest's end_to_end_story_continue, after end_to_end_story";
			const SavedState saved = ReadSavedState(*folder / "saved.txt");
			ASSERT_FALSE(saved.empty()) << "nothing saved in " << *folder;
			const Outset outset = ReadNewGameOutset();
			ProgramDriver driver(WithinAMinute(*folder));
			const std::vector<Hsv> hubTiles = TileColours(driver, outset);
			std::optional<VaultGifts> gifts;
			const int code = driver.Run([&](ProgramDriver& d) {
				if (ContinueTheSavedGame(d, saved, hubTiles, outset.level))
					gifts = d.Probe<std::optional<VaultGifts>>(ReadVaultGifts).value_or(std::nullopt);
			});
			EXPECT_EQ(code, 0);
			ASSERT_FALSE(driver.Failed());
			EXPECT_EQ(Line(saved, "quest quest_vault").rfind("completed", 0), 0u);
			ExpectTheVaultsGifts(gifts);
			ExpectACleanLog(driver);
		}
	}
}
