#include "CaveStages.h"
#include "Common/Engine/Debug/DebugListMenu.h"
#include "Common/Shared/DebugSwitchRegistry.h"
#include "Game/Game.h"
#include "Game/Ingame.h"
#include "Game/Simulators/Debug/DebugSimulator.h"
#include "Game/Simulators/Debug/ResourcesDebugMenu.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "LevelProbes.h"
#include "ProgramDriver.h"
#include "Stages.h"
#include "Support/FrontEndStates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		namespace fs = std::filesystem;
		using namespace test;

		// The open debug menu of the game being played, null without one.
		Menu* OpenDebugMenu()
		{
			SimulatorCollection* simulators = Simulators();
			if (simulators == nullptr || !simulators->GetDebugSimulator().HasOpenMenu())
				return nullptr;
			return simulators->GetDebugSimulator().GetMenu();
		}

		// The tester's switch list opened with its key, walked down to the
		// entry and the entry taken, as a tester does it.
		bool PickSwitch(ProgramDriver& d, const std::string& entry)
		{
			if (!d.Press("debug_switches") ||
				!d.Reach({"the switch list for " + entry,
					[] { return dynamic_cast<DebugListMenu*>(OpenDebugMenu()) != nullptr; }, nullptr}))
				return false;
			// The list is the registry's names as they stand while it shows.
			const std::optional<std::vector<std::string>> names =
				d.Probe<std::vector<std::string>>([] { return DebugSwitchRegistry::ListNames(); });
			if (!names)
				return false;
			const auto found = std::find(names->begin(), names->end(), entry);
			if (found == names->end())
			{
				d.Fail("the switch list", entry + " is not listed");
				return false;
			}
			for (auto steps = found - names->begin(); steps > 0; --steps)
				if (!d.Press("menu_down"))
					return false;
			return d.Press("menu_accept");
		}

		// The save folder's files but the log and the quick save, with their
		// bytes: what a quick save and load must leave alone.
		std::map<std::string, std::string> SavedFiles(const fs::path& folder)
		{
			std::map<std::string, std::string> files;
			std::error_code error;
			for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
			{
				const std::string name = it->path().filename().string();
				if (name != "log.txt" && name != "snapshot.arc" && it->is_regular_file())
					files[name] = ReadText(it->path());
			}
			return files;
		}

		std::uint32_t ReadUint32(const std::string& bytes, std::size_t at)
		{
			std::uint32_t value = 0;
			for (std::size_t i = 0; i < 4; ++i)
				value |= std::uint32_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
			return value;
		}

		// A fresh game driven by the testers' keys alone (the driver writes no
		// game state): the switch list's money and ore, then a quick save
		// whose file has its head, a walk away and a quick load that puts the
		// player back where the save was, with no save game written.
		TEST(Debug, TheTestersKeysGiveMoneyAndOreThenQuickSaveAndLoadThePlace)
		{
			if (std::getenv("VEK_DEBUG_RUN") == nullptr)
				GTEST_SKIP() << "runs as CTest's end_to_end_debug";
			if (!DebugToolsBuilt())
				GTEST_SKIP() << "built without VEK_DEBUG_TOOLS: no testers' keys";
			const Outset outset = ReadNewGameOutset();
			ASSERT_FALSE(outset.level.empty());
			ProgramDriver driver({});
			const std::vector<Hsv> tiles = TileColours(driver, outset);
			ASSERT_FALSE(tiles.empty());

			std::optional<fpVector2> savedAt;
			const int code = driver.Run([&](ProgramDriver& d) {
				if (!StartANewGame(d, outset, tiles))
					return;
				const std::optional<int> money = d.Probe<std::optional<int>>([] { return Money(); }).value_or(std::nullopt);
				ASSERT_TRUE(money.has_value());
				if (!PickSwitch(d, "game cheats/giveMoney") ||
					!d.Reach({"the money given", [&] { return Money() > *money; }, nullptr}))
					return;

				const std::optional<int> copper =
					d.Probe<std::optional<int>>([] { return Carried("copper"); }).value_or(std::nullopt);
				ASSERT_TRUE(copper.has_value());
				// The resources' menu replaces the list; copper is its first row.
				if (!PickSwitch(d, "game cheats/resources") ||
					!d.Reach({"the resources' menu",
						[] { return dynamic_cast<ResourcesDebugMenu*>(OpenDebugMenu()) != nullptr; }, nullptr}) ||
					!d.Press("menu_accept") ||
					!d.Reach({"one copper more", [&] { return Carried("copper") == *copper + 1; }, nullptr}) ||
					!d.Press("menu_cancel") || !d.Reach({"the menu closed", [] { return OpenDebugMenu() == nullptr; }, nullptr}))
					return;

				const fs::path folder = d.LogFile().parent_path();
				const fs::path snapshot = folder / "snapshot.arc";
				const std::map<std::string, std::string> before = SavedFiles(folder);
				savedAt = d.Probe<std::optional<fpVector2>>([] { return PlayerMiddle(); }).value_or(std::nullopt);
				ASSERT_TRUE(savedAt.has_value());
				if (!d.Press("cheat_quicksave") ||
					!d.Reach({"the quick save written", [&] { return fs::exists(snapshot) && fs::file_size(snapshot) > 9; },
						nullptr}))
					return;
				const std::string bytes = ReadText(snapshot);
				ASSERT_GT(bytes.size(), 9u);
				EXPECT_EQ(bytes[0], 0) << "a quick save's kind";
				const std::uint32_t size = ReadUint32(bytes, 1);
				EXPECT_EQ(size, bytes.size() - 9);
				EXPECT_LT(ReadUint32(bytes, 5), size) << "the level's part lies inside";

				if (!WalkTo(d, savedAt->x + 360.0f, 40.0f, "away from the quick save"))
					return;
				if (!d.Press("cheat_quickload") ||
					!d.Reach({"back where the quick save was",
						[&] {
							Ingame* game = PlayingGame();
							const std::optional<fpVector2> at = PlayerMiddle();
							return game != nullptr && game->GetGame() != nullptr && game->GetGame()->restoredFromSnapshot &&
								at && std::fabs(at->x - savedAt->x) < 30.0f;
						},
						nullptr}))
					return;
				EXPECT_EQ(d.Probe<std::optional<int>>([] { return Carried("copper"); }).value_or(std::nullopt), *copper + 1)
					<< "the ore given before the quick save";
				EXPECT_EQ(SavedFiles(folder), before) << "a quick save and load write no save game";
			});
			EXPECT_EQ(code, 0);
			ASSERT_FALSE(driver.Failed());
			ExpectACleanLog(driver);
		}
	}
}
