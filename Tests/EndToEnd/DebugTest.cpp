#include "CaveStages.h"
#include "Common/Engine/Debug/DebugListMenu.h"
#include "Common/Engine/Popup.h"
#include "Common/Shared/DebugSwitchRegistry.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Game.h"
#include "Game/Ingame.h"
#include "Common/UserInterface/Button.h"
#include "Common/UserInterface/ScrollArea.h"
#include "Game/Simulators/Debug/DebugSimulator.h"
#include "Game/Simulators/Debug/QuestDebugMenu.h"
#include "Game/Simulators/Debug/ResourcesDebugMenu.h"
#include "Game/Simulators/Debug/UpgradesDebugMenu.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Sequences/SequenceDeath.h"
#include "Game/State/Persistent.h"
#include "Game/State/QuestState.h"
#include "Game/World/Level/LevelState.h"
#include "LevelProbes.h"
#include "Menus/MenuLines.h"
#include "QuestStages.h"
#include "SaveStages.h"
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
#include <memory>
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

		// An open list walked down to the entry, as a tester does it, and the
		// entry taken; the entries as the list was built from them.
		bool PickEntry(ProgramDriver& d, const std::vector<std::string>& entries, const std::string& entry)
		{
			const auto found = std::find(entries.begin(), entries.end(), entry);
			if (found == entries.end())
			{
				d.Fail("a debug list", entry + " is not listed");
				return false;
			}
			for (auto steps = found - entries.begin(); steps > 0; --steps)
				if (!d.Press("menu_down"))
					return false;
			return d.Press("menu_accept");
		}

		bool ListShown(ProgramDriver& d, const std::string& what)
		{
			return d.Reach({what, [] { return dynamic_cast<DebugListMenu*>(OpenDebugMenu()) != nullptr; }, nullptr});
		}

		// The tester's switch list opened with its key and the entry taken.
		bool PickSwitch(ProgramDriver& d, const std::string& entry)
		{
			if (!d.Press("debug_switches") || !ListShown(d, "the switch list for " + entry))
				return false;
			// The list is the registry's names as they stand while it shows.
			const std::optional<std::vector<std::string>> names =
				d.Probe<std::vector<std::string>>([] { return DebugSwitchRegistry::ListNames(); });
			return names && PickEntry(d, *names, entry);
		}

		// The level list of "game cheats/levels" and the level taken from it.
		bool PickLevel(ProgramDriver& d, const std::string& level)
		{
			if (!PickSwitch(d, "game cheats/levels") || !ListShown(d, "the level list"))
				return false;
			const std::optional<std::vector<std::string>> levels = d.Probe<std::vector<std::string>>([] {
				std::vector<std::string> names;
				for (const LevelDefinition& definition : DefinitionTable<LevelDefinition>::Instance())
					names.push_back(definition.name.ToStdString());
				return names;
			});
			return levels && PickEntry(d, *levels, level);
		}

		// The button the keys would press now in an open debug menu: the
		// menu's selected child, and inside a list the list's own.
		const Button* FocusedButton(Menu& menu)
		{
			std::shared_ptr<MenuItem> item = menu.selection ? menu.selection->GetSelected() : nullptr;
			while (item != nullptr)
			{
				if (const auto* button = dynamic_cast<const Button*>(item.get()))
					return button;
				const auto* area = dynamic_cast<const ScrollArea*>(item.get());
				if (area == nullptr || !area->selection)
					return nullptr;
				item = area->selection->GetSelected();
			}
			return nullptr;
		}

		// The menu key that moves the focus towards the target as a tester
		// steers by the screen: across to the target's list first, then up
		// or down to its row, then along it; "" once it has the focus, "?"
		// without a target or menu.
		std::string TowardsTheButton(const std::function<const Button*(Menu&)>& locate)
		{
			Menu* menu = OpenDebugMenu();
			const Button* target = menu != nullptr ? locate(*menu) : nullptr;
			if (target == nullptr)
				return "?";
			const Button* focused = FocusedButton(*menu);
			if (focused == target)
				return "";
			if (focused == nullptr)
				return "menu_down";
			const auto middle = [](const Button& button) {
				return fpVector2{button.screenRect.x + button.screenRect.width / 2.0f,
					button.screenRect.y + button.screenRect.height / 2.0f};
			};
			const fpVector2 from = middle(*focused);
			const fpVector2 to = middle(*target);
			const bool across = std::fabs(to.x - from.x) > 1.0f;
			if (focused->parent != target->parent && across)
				return to.x > from.x ? "menu_right" : "menu_left";
			if (std::fabs(to.y - from.y) > 1.0f)
				return to.y > from.y ? "menu_down" : "menu_up";
			return to.x > from.x ? "menu_right" : "menu_left";
		}

		// The open debug menu's target button given the focus with the menu
		// keys and pressed.
		bool PressDebugButton(ProgramDriver& d, const std::string& what, const std::function<const Button*(Menu&)>& locate)
		{
			for (int press = 0; press < 60; ++press)
			{
				const std::optional<std::string> key = d.Probe<std::string>([locate] { return TowardsTheButton(locate); });
				if (!key)
					return false;
				if (*key == "?")
				{
					if (!d.WaitUpdates(2))
						return false;
					continue;
				}
				if (key->empty())
					return d.Press("menu_accept");
				if (!d.Press(*key))
					return false;
			}
			d.Fail(what, "never given the focus by the menu keys");
			return false;
		}

		// The buttons under an item, in their order.
		void CollectButtons(const MenuItem& item, std::vector<const Button*>& buttons)
		{
			for (const std::shared_ptr<MenuItem>& child : item.children)
			{
				if (child == nullptr || child->hidden)
					continue;
				if (const auto* button = dynamic_cast<const Button*>(child.get()))
					buttons.push_back(button);
				CollectButtons(*child, buttons);
			}
		}

		// The button of that text on the row of the label that holds `row`.
		const Button* OnTheRow(const MenuItem& list, const std::string& row, const std::string& text)
		{
			const Label* label = nullptr;
			for (const std::shared_ptr<MenuItem>& child : list.children)
				if (const auto* line = dynamic_cast<const Label*>(child.get());
					line != nullptr && dynamic_cast<const Button*>(line) == nullptr &&
					line->GetDisplayText().find(row) != std::string::npos)
					label = line;
			if (label == nullptr)
				return nullptr;
			std::vector<const Button*> buttons;
			CollectButtons(list, buttons);
			for (const Button* button : buttons)
				if (button->GetDisplayText() == text &&
					std::fabs(button->screenRect.y + button->screenRect.height / 2.0f -
						(label->screenRect.y + label->screenRect.height / 2.0f)) < 2.0f)
					return button;
			return nullptr;
		}

		bool ObjectiveDone(const char* objective)
		{
			const Ingame* game = PlayingGame();
			return game != nullptr && game->GetPersistent() != nullptr &&
				game->GetPersistent()->questState.IsObjectiveComplete(InternString("quest_main"), InternString(objective));
		}

		std::string LevelName()
		{
			const LevelState* level = Level();
			return level != nullptr && level->currentLevel != nullptr ? level->currentLevel->name.ToStdString() : "";
		}

		// The player's death waits for its popup's answer (state 5) and the
		// popup is up.
		bool DeathPopupWaits()
		{
			const LevelState* level = Level();
			const BasicPopup* popup = AskedInTheGame();
			if (level == nullptr || popup == nullptr || popup->buttonLabels.size() != 1)
				return false;
			for (const auto& sequence : level->activeSequences)
				if (const auto* death = dynamic_cast<const SequenceDeath*>(sequence.get()); death && death->state == 5)
					return true;
			return false;
		}

		// The backpack's slots: what a death's penalty leaves.
		std::vector<std::pair<std::string, int>> Backpack()
		{
			std::vector<std::pair<std::string, int>> slots;
			const Ingame* game = PlayingGame();
			if (game == nullptr || !game->GetPersistent())
				return slots;
			for (const ResourceSlot& slot : game->GetPersistent()->resourceInventory.slots)
				slots.emplace_back(slot.name.ToStdString(), slot.count);
			return slots;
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

		std::string Differences(const SentinelView& saved, const SentinelView& loaded)
		{
			std::string wrong;
			const auto differ = [&wrong](const std::string& what, double a, double b, double within) {
				if (std::fabs(a - b) > within)
					wrong += what + " " + std::to_string(b) + " (at the save " + std::to_string(a) + "); ";
			};
			differ("phase", saved.phase, loaded.phase, 0.0);
			differ("step", saved.step, loaded.step, 0.0);
			differ("health", saved.health, loaded.health, 0.0);
			differ("window time", saved.windowTime, loaded.windowTime, 1e-4);
			differ("player's health", saved.playerHealth, loaded.playerHealth, 0.0);
			differ("player's x", saved.player.x, loaded.player.x, 0.5);
			differ("player's y", saved.player.y, loaded.player.y, 0.5);
			if (loaded.target == 0 || loaded.target != loaded.playerId)
				wrong += "its target " + std::to_string(loaded.target) + " is not the player " +
					std::to_string(loaded.playerId) + "; ";
			return wrong;
		}

		bool DeathAnswered(ProgramDriver& d, const std::string& titleKey)
		{
			const Stage popup{"the death popup " + titleKey,
				[titleKey] {
					const BasicPopup* asked = AskedInTheGame();
					return DeathPopupWaits() && asked->title == LineOf(titleKey);
				},
				nullptr};
			return d.Reach(popup) && d.WaitUpdates(10) && d.Press("menu_accept");
		}

		// Once the Sentinel is hit in its third phase: a quick save with the
		// world held still under the game menus, then a self-destruct that
		// brings back the arena's checkpoint and, from it, a quick load that
		// puts the fight back as it was saved, with no save game written.
		FightTurn QuickSaveAndLoadTheFight(ProgramDriver& d, const SentinelView& view, const fs::path& folder,
			float& phaseHealth, bool& done)
		{
			if (done || view.phase != 3)
				return FightTurn::Go;
			if (phaseHealth < 0.0f)
				phaseHealth = view.health;
			if (view.health >= phaseHealth)
				return FightTurn::Go;
			done = true;
			const fs::path snapshot = folder / "snapshot.arc";
			const std::string older = fs::exists(snapshot) ? ReadText(snapshot) : std::string();
			const std::map<std::string, std::string> files = SavedFiles(folder);
			if (!d.Press("menu_pause") ||
				!d.Reach({"the game menus over the fight", [] { return OpenGameMenus() != nullptr; }, nullptr}))
				return FightTurn::Stop;
			const std::optional<std::optional<SentinelView>> saved = d.Probe<std::optional<SentinelView>>(ReadSentinel);
			if (!saved || !*saved || !d.Press("cheat_quicksave") ||
				!d.Reach({"the fight's quick save", [&] { return fs::exists(snapshot) && ReadText(snapshot) != older; },
					nullptr}))
				return FightTurn::Stop;
			const std::optional<std::optional<SentinelView>> still = d.Probe<std::optional<SentinelView>>(ReadSentinel);
			EXPECT_TRUE(still && *still && Differences(**saved, **still).empty())
				<< "the fight held still under the menus: " << (still && *still ? Differences(**saved, **still) : "");
			if (!d.Press("menu_cancel") ||
				!d.Reach({"the menus closed over the fight", [] { return OpenGameMenus() == nullptr; }, nullptr}))
				return FightTurn::Stop;

			if (!AnswerASystemCommandYes(d, "menu_system_selfdestruct_checkpoint") ||
				!DeathAnswered(d, "popup_died_checkpoint_title") ||
				!d.Reach({"the arena's checkpoint", [] {
						const std::optional<SentinelView> back = ReadSentinel();
						return back && back->present && DeathPopupWaits() == false && ThePlayer() != nullptr &&
							back->phase < 3;
					},
					nullptr}))
				return FightTurn::Stop;
			EXPECT_EQ(d.Probe<std::optional<SentinelView>>(ReadSentinel).value_or(std::nullopt).value_or(SentinelView{}).health,
				43.0f)
				<< "the Sentinel's health at the checkpoint";

			// The first update of the game the quick load makes, before it
			// steps: the fight as the file holds it.
			struct Arrival
			{
				bool gone = false;
				std::optional<SentinelView> view;
			};
			auto arrival = std::make_shared<Arrival>();
			const std::shared_ptr<const void> watching = d.Watch([arrival] {
				if (arrival->view)
					return;
				if (PlayingGame() == nullptr)
					arrival->gone = true;
				else if (arrival->gone)
					arrival->view = ReadSentinel();
			});
			if (!d.Press("cheat_quickload") ||
				!d.Reach({"the fight quick-loaded", [arrival] { return arrival->view.has_value(); }, nullptr}))
				return FightTurn::Stop;
			const std::optional<SentinelView> loaded = d.Probe<std::optional<SentinelView>>([arrival] { return arrival->view; })
				.value_or(std::nullopt);
			EXPECT_TRUE(loaded && loaded->present) << "the Sentinel after the quick load";
			if (loaded && loaded->present)
			{
				EXPECT_EQ(Differences(**saved, *loaded), "") << "the fight as the quick save held it";
			}
			EXPECT_EQ(SavedFiles(folder), files) << "a quick save and load in the fight write no save game";
			return FightTurn::Read;
		}

		// A fresh game driven by the testers' keys alone (the driver writes no
		// game state): the switch list's money and ore, then a quick save
		// whose file has its head, a walk away and a quick load that puts the
		// player back where the save was, with no save game written; the
		// level list into the ore cave, a self-destruct and a quick save under
		// the death popup, answered, and loaded: the popup again, and the
		// backpack after it as after the first.
		TEST(Debug, TheTestersKeysGiveMoneyAndOreQuickSaveAndLoadThePlaceAndADeath)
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
			std::vector<std::pair<std::string, int>> afterTheDeath;
			std::vector<std::pair<std::string, int>> afterTheDeathAgain;
			const int code = driver.Run([&](ProgramDriver& d) {
				if (!StartANewGame(d, outset, tiles))
					return;
				const std::optional<int> money = d.Probe<std::optional<int>>([] { return Money(); }).value_or(std::nullopt);
				ASSERT_TRUE(money.has_value());
				if (!PickSwitch(d, "game cheats/giveMoney") ||
					!d.Reach({"the money given", [&] { return Money() > *money; }, nullptr}))
					return;

				// The quest board: the main quest's talk and challenge cave
				// completed; the upgrades' list: the pickaxe a tier up. With
				// the money given that leaves the Sentinel.
				if (!PickSwitch(d, "game cheats/quests") ||
					!d.Reach({"the quest board",
						[] {
							auto* board = dynamic_cast<QuestDebugMenu*>(OpenDebugMenu());
							return board != nullptr && board->selectedQuest == "quest_main" && !board->pageDirty;
						},
						nullptr}))
					return;
				for (const char* objective : {"talk_to_elder", "clear_trial_cave"})
				{
					const std::string row = std::string(objective) + " (";
					if (!PressDebugButton(d, std::string("Complete on ") + objective,
							[row](Menu& menu) -> const Button* {
								auto* board = dynamic_cast<QuestDebugMenu*>(&menu);
								return board != nullptr && !board->pageDirty ? OnTheRow(*board->questPage, row, "Complete")
																			 : nullptr;
							}) ||
						!d.Reach({std::string(objective) + " completed", [objective] { return ObjectiveDone(objective); },
							nullptr}))
						return;
				}
				if (!d.Press("menu_cancel") || !d.Reach({"the board closed", [] { return OpenDebugMenu() == nullptr; }, nullptr}))
					return;
				const std::optional<int> pickaxe =
					d.Probe<std::optional<int>>([] { return UpgradeTier("pickaxe"); }).value_or(std::nullopt);
				ASSERT_TRUE(pickaxe.has_value());
				if (!PickSwitch(d, "game cheats/upgrades") ||
					!d.Reach({"the upgrades' list",
						[] { return dynamic_cast<UpgradesDebugMenu*>(OpenDebugMenu()) != nullptr; }, nullptr}) ||
					!PressDebugButton(d, "Tier+ on pickaxe",
						[](Menu& menu) -> const Button* {
							auto* list = dynamic_cast<UpgradesDebugMenu*>(&menu);
							return list != nullptr ? OnTheRow(*list->upgradeList, "(pickaxe)", "Tier+") : nullptr;
						}) ||
					!d.Reach({"the pickaxe a tier up", [&] { return UpgradeTier("pickaxe") == *pickaxe + 1; }, nullptr}) ||
					!d.Press("menu_cancel") || !d.Reach({"the list closed", [] { return OpenDebugMenu() == nullptr; }, nullptr}))
					return;
				const Stage lastObjective{"the main quest at beat_sentinel", [] {
						const Ingame* game = PlayingGame();
						if (game == nullptr || game->GetPersistent() == nullptr)
							return false;
						const QuestState& quests = game->GetPersistent()->questState;
						return quests.GetQuestStatus(InternString("quest_main")) == QuestCompletionStatus::InProgress &&
							ObjectiveDone("talk_to_elder") && ObjectiveDone("earn_money") && ObjectiveDone("better_pickaxe") &&
							ObjectiveDone("clear_trial_cave") && !ObjectiveDone("beat_sentinel");
					},
					nullptr};
				if (!d.Reach(lastObjective))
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

				// The Sentinel's fight, saved and loaded in its third phase,
				// then fought to its end. The hub opens the arena's door as it
				// is entered with the main quest that far.
				float phaseHealth = -1.0f;
				bool fightLoaded = false;
				if (!PickLevel(d, outset.level) ||
					!d.Reach({"the hub entered again", [&] { return LevelName() == outset.level && ThePlayer() != nullptr; },
						nullptr}))
					return;
				BeatTheSentinel(d, outset.level, [&](ProgramDriver& driver, const SentinelView& view) {
					return QuickSaveAndLoadTheFight(driver, view, folder, phaseHealth, fightLoaded);
				});
				if (d.Failed() || testing::Test::HasFatalFailure())
					return;
				EXPECT_TRUE(fightLoaded) << "the fight was hit in its third phase";

				// A quick save under the death popup: read back, the death shows
				// its popup again and leads on as the first time did.
				const std::string firstSave = ReadText(snapshot);
				if (!PickLevel(d, "ore_cave") ||
					!d.Reach({"in the ore cave", [] { return LevelName() == "ore_cave" && ThePlayer() != nullptr; }, nullptr}) ||
					!AnswerASystemCommandYes(d, "menu_system_selfdestruct") ||
					!d.Reach({"the death popup", DeathPopupWaits, nullptr}) || !d.Press("cheat_quicksave") ||
					!d.Reach({"the quick save of the death", [&] { return ReadText(snapshot) != firstSave; }, nullptr}))
					return;
				const std::string deathSave = ReadText(snapshot);
				EXPECT_NE(deathSave.find("SeSy"), std::string::npos) << "the sequences' part";
				EXPECT_NE(deathSave.find("Death"), std::string::npos) << "the death in it";
				const Stage backHome{"back in the hub", [&] { return LevelName() == outset.level && ThePlayer() != nullptr; },
					nullptr};
				if (!d.WaitUpdates(10) || !d.Press("menu_accept") || !d.Reach(backHome))
					return;
				afterTheDeath = d.Probe<std::vector<std::pair<std::string, int>>>(Backpack).value_or(afterTheDeath);
				if (!d.Press("cheat_quickload") ||
					!d.Reach({"the death popup again",
						[] { return LevelName() == "ore_cave" && PlayingGame()->GetGame()->restoredFromSnapshot && DeathPopupWaits(); },
						nullptr}) ||
					!d.WaitUpdates(10) || !d.Press("menu_accept") || !d.Reach(backHome))
					return;
				afterTheDeathAgain = d.Probe<std::vector<std::pair<std::string, int>>>(Backpack).value_or(afterTheDeathAgain);
			});
			EXPECT_FALSE(afterTheDeath.empty());
			EXPECT_EQ(afterTheDeathAgain, afterTheDeath) << "the death read back takes what the first one took";
			EXPECT_EQ(code, 0);
			ASSERT_FALSE(driver.Failed());
			ExpectACleanLog(driver);
		}
	}
}
