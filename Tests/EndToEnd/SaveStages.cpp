/*
 * Drives the game through saving, quitting and continuing, and checks at each end that what the
 * game holds is what its save file holds. Both the live state and the file are turned by
 * DescribeSave into a map of plain text lines, which CompareSavedStates compares and which can be
 * kept on disk between two runs of the program. ListenForTheSave has to run before the hub is
 * entered, because SeeTheSave matches the save notice against the commits heard since then. The
 * driver's stages read the game through probes, and the commit list that they share is used on the
 * game's main thread. On the way back, ContinueFromTheMainMenu compares the kept lines with the
 * continued game and with its file.
 */
#include "SaveStages.h"

#include "CaveStages.h"

#include "Common/Engine/Overlay/Notifications.h"
#include "Common/Engine/Popup.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Shared/EnumTools.h"
#include "Common/Shared/Format.h"
#include "Common/Shared/InputArchive.h"
#include "Common/System/Core/System.h"
#include "Common/System/SystemComponents.h"
#include "Common/UserInterface/Button.h"
#include "Common/UserInterface/DynamicButtonList.h"
#include "Common/UserInterface/Label.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Game.h"
#include "Game/Ingame.h"
#include "Game/Menus/MenuHandler.h"
#include "Game/Menus/Screens/GameMenusUI.h"
#include "Game/Menus/Screens/MapScreen.h"
#include "Game/Menus/Screens/SystemMenuScreen.h"
#include "Game/SaveSlots/GameSession.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"
#include "Game/UI/SaveNotification.h"
#include "Game/UI/StatusUI.h"
#include "Game/World/Level/LevelState.h"
#include "Menus/IndicatorBar.h"
#include "Menus/MainMenu.h"
#include "Menus/ProfileMenu.h"
#include "Posix/Engine/FileCommitEvent.h"
#include "Support/FrontEndStates.h"
#include "VekPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

namespace vek::test
{
	namespace
	{
		namespace fs = std::filesystem;

		// The game that is loaded, playing or still behind the
		// loading screen.
		Ingame* LoadedGame()
		{
			// The cast gives null for another kind of screen and for no screen at all, so both
			// read as no loaded game.
			auto* game = dynamic_cast<Ingame*>(System::GetActiveScreen());
			return game != nullptr && game->IsLoaded() && game->GetGame() != nullptr ? game : nullptr;
		}

		GameSession* Session()
		{
			// The session is reached through the notifications' components, so it can be asked for
			// in the menus too, with no game loaded.
			const SystemComponents* components = Notifications::GetSystemComponents();
			return components != nullptr ? components->gameSession : nullptr;
		}

		// The game's save notice once it has faded in and before it fades out.
		const SaveNotification* ShownSaveNotice(fpRect* rect = nullptr)
		{
			// The notice returned still belongs to the notification list: use it within the same
			// main thread callback and ask again in the next one. `rect` is written only when a
			// notice is found.
			for (const Notifications::Placed& shown : Notifications::Shown(GetViewports()[0].marginRect, 0))
			{
				const auto* notice = dynamic_cast<const SaveNotification*>(shown.notification.get());
				// Both the notice's alpha and its fade factor have to be at full, so that a
				// screenshot is not judged on half-faded text.
				if (notice == nullptr || notice->GetTextKey() != "notification_saving" || notice->alpha < 1.0f ||
					notice->GetFadeFactor() < 1.0f)
					continue;
				if (rect != nullptr)
					*rect = shown.rect;
				return notice;
			}
			return nullptr;
		}

		// The file commits the program announced, heard on its main thread:
		// each one's id and outcome, and whether the save notice of that
		// commit was still saving (untimed) when the commit was announced.
		struct HeardCommit
		{
			std::int32_t id = 0;
			bool success = false;
			bool noticeWaited = false;
		};
		struct CommitListener
		{
			std::vector<HeardCommit> heard;
			EventConnection connection;
		};
		// Main thread only, like the event it hears.
		CommitListener& Commits()
		{
			// Built at the first call and kept until the program ends, so the commits heard can
			// still be looked up after the connection has been reset.
			static CommitListener listener;
			return listener;
		}
		// Main thread. Connected before the notices it looks at, so it hears
		// each commit before their own listeners do.
		bool ListenToCommits()
		{
			// Emptying the list first keeps a commit of an earlier save from answering for the one
			// to come.
			Commits().heard.clear();
			Commits().connection = FileHandler::FileCommitEvent.Connect([](std::int32_t id, bool success) {
				// Stays false when no notice on show carries this commit's id, so a notice that
				// moved on too early is told from one that waited for its commit.
				bool waited = false;
				for (const Notifications::Placed& shown : Notifications::Shown(GetViewports()[0].marginRect, 0))
					if (const auto* notice = dynamic_cast<const SaveNotification*>(shown.notification.get()))
						if (notice->GetState() == id)
							waited = !notice->timed;
				Commits().heard.push_back({id, success, waited});
			});
			// The value only tells a probe that ran from one that failed: ListenForTheSave reads a
			// missing answer as false.
			return true;
		}
		std::optional<HeardCommit> HeardCommitOf(std::int32_t id)
		{
			// Nothing is returned until the commit has been announced, which lets a stage poll
			// this while it waits.
			for (const HeardCommit& commit : Commits().heard)
				if (commit.id == id)
					return commit;
			return std::nullopt;
		}

		// The slot's file in the save folder beside the log.
		fs::path SaveFile(const ProgramDriver& d, const std::string& name)
		{
			// Without a log file the path is empty, and since an empty path does not exist, a
			// stage waiting for the file is not reached by mistake.
			const fs::path log = d.LogFile();
			return log.empty() ? fs::path() : log.parent_path() / name;
		}
	}

	GameMenusUI* OpenGameMenus()
	{
		Ingame* game = PlayingGame();
		if (game == nullptr)
			return nullptr;
		MenuHandler& menus = game->GetGame()->GetWorld().menus;
		// The handler being open is not enough: the menus it holds must be of this type and open
		// themselves, or the result is null.
		auto* shown = dynamic_cast<GameMenusUI*>(menus.gameMenus.get());
		return menus.IsOpen() && shown != nullptr && shown->open ? shown : nullptr;
	}

	SystemMenuScreen* ShownSystemScreen()
	{
		GameMenusUI* menus = OpenGameMenus();
		// The button list is tested here so that callers may go through screen->buttonList without
		// a test of their own.
		if (menus == nullptr || menus->currentScreen != GameMenus::System || !menus->systemScreen ||
			!menus->systemScreen->active || menus->systemScreen->buttonList == nullptr)
			return nullptr;
		return menus->systemScreen.get();
	}

	MapScreen* ShownMapScreen()
	{
		GameMenusUI* menus = OpenGameMenus();
		if (menus == nullptr || menus->currentScreen != GameMenus::Map || !menus->mapScreen ||
			!menus->mapScreen->active)
			return nullptr;
		return menus->mapScreen.get();
	}

	const BasicPopup* AskedInTheGame()
	{
		// The last popup in the list is the one looked at. One that is closed, has a result other
		// than -1 or still has its input locked counts as not asking, so null means both "nothing
		// asked" and "already answered".
		if (PlayingGame() == nullptr || GetPopups().empty())
			return nullptr;
		const auto* popup = dynamic_cast<const BasicPopup*>(GetPopups().back().get());
		return popup != nullptr && !popup->closed && popup->result == -1 && !popup->inputLocked ? popup : nullptr;
	}

	// Waits for a popup that takes input, then accepts until AskedInTheGame finds none. If closing
	// one popup uncovers another that asks, the presses go on to that one as well.
	bool AnswerThePopup(ProgramDriver& d, const std::string& what)
	{
		const Stage asked{what, [] { return AskedInTheGame() != nullptr; },
			[what](const Screenshot& shot) { return MiddleLit(shot, what); }};
		if (!d.Reach(asked))
			return false;
		// A card that has just come up waits a moment before it takes
		// the key: pressed again, as a player would.
		for (int press = 0; press < 10; ++press)
		{
			// Looked at before each press, so that the accept key does not reach the game or menu
			// behind once the popup is gone.
			const std::optional<bool> open = d.Probe<bool>([] { return AskedInTheGame() != nullptr; });
			if (!open)
				return false;
			if (!*open)
				return true;
			if (!d.Press("menu_accept") || !d.WaitUpdates(30))
				return false;
		}
		d.Fail(what + " answered", "accepted 10 times without effect");
		return false;
	}

	namespace
	{
		// The index of the selected button, -1 for none.
		int SelectedButton(const std::vector<std::shared_ptr<Button>>& buttons)
		{
			// Empty entries in the list are passed over, and if several buttons are selected the
			// first one counts.
			const auto found = std::find_if(buttons.begin(), buttons.end(),
				[](const std::shared_ptr<Button>& button) { return button && button->selected; });
			return found == buttons.end() ? -1 : int(found - buttons.begin());
		}

		std::string Number(float value)
		{
			// Rounds to a whole number, halves away from zero: 12.5 gives "13" and -12.5 gives
			// "-13". CompareSavedStates reads these numbers back out of the text.
			return std::to_string(std::lround(value));
		}
	}

	SavedState DescribeSave(const Persistent& state)
	{
		// The running game and the save file both go through here, so a difference between two
		// descriptions comes from the states and not from how they were written down. Keys and
		// values must stay free of tabs and line breaks, because WriteSavedState puts one pair on
		// a line.
		SavedState lines;
		lines["level"] = state.level.c_str();
		lines["entrance"] = state.entrance.c_str();
		lines["money"] = std::to_string(state.money);
		// What was earned: the gained points move into the experience over
		// a while (while the meter fills), so the split between the two
		// depends on the moment.
		lines["experience"] = std::to_string(std::int64_t(state.experience) + state.pendingExperience);
		lines["pickaxe"] = std::to_string(state.upgrades.GetTierByName(InternString("pickaxe")));
		// Counts are summed by name, so the way a resource is spread over slots makes no
		// difference: slots of 5 and 3 of the same resource give 8. The map also puts the names in
		// a fixed order, and empty slots leave no trace.
		std::map<std::string, int> carried;
		for (const ResourceSlot& slot : state.resourceInventory.slots)
		{
			if (!slot.name.empty() && slot.count > 0)
				carried[slot.name.c_str()] += slot.count;
		}
		std::string resources;
		for (const auto& [name, count] : carried)
			resources += name + "=" + std::to_string(count) + " ";
		lines["resources"] = resources;
		for (const auto& [name, record] : state.questState.quests)
		{
			std::vector<std::string> objectives;
			for (const auto& [objective, count] : record.objectives)
				objectives.push_back(std::string(objective.c_str()) + "=" + std::to_string(count));
			// Sorted so that the text does not depend on the order in which the record holds its
			// objectives.
			std::sort(objectives.begin(), objectives.end());
			const char* status = EnumTools::EnumName(record.status);
			// A status without a name is written as "?" instead of building a string from null.
			std::string line = status != nullptr ? status : "?";
			// A finished quest's objectives are not kept in the save.
			if (line != "completed")
			{
				for (const std::string& objective : objectives)
					line += " " + objective;
			}
			lines["quest " + std::string(name.c_str())] = line;
		}
		// A level gets a line by having an entry at all; an entry without data reads as "not
		// completed".
		for (const auto& [name, data] : state.levelData)
			lines["visited " + name] = data && data->completed ? "completed" : "not completed";
		return lines;
	}

	std::optional<SavedState> PlayedState()
	{
		const Ingame* game = LoadedGame();
		if (game == nullptr || !game->GetGame()->GetWorld().persistent)
			return std::nullopt;
		// The player's place is added here and not in DescribeSave, so a description made from a
		// save file has no "player" line. Without a known place the line is left out.
		SavedState state = DescribeSave(*game->GetGame()->GetWorld().persistent);
		if (const std::optional<fpVector2> at = PlayerMiddle())
			state["player"] = Number(at->x) + " " + Number(at->y);
		return state;
	}

	std::optional<SavedState> ReadCurrentSave()
	{
		GameSession* session = Session();
		if (session == nullptr || LoadedGame() == nullptr)
			return std::nullopt;
		// The file is read into a Persistent of its own, so the running game's state is left as it
		// is.
		std::shared_ptr<InputArchive> archive;
		if (!OpenSaveFile(session->GetFileName(session->GetCurrentProfile()), archive))
			return std::nullopt;
		try
		{
			Persistent saved;
			saved.Read(*archive);
			return DescribeSave(saved);
		}
		catch (const std::runtime_error& error)
		{
			// A save that cannot be parsed is recorded as a test failure with the reader's own
			// message, and the caller then sees no state.
			ADD_FAILURE() << "the save does not parse: " << error.what();
			return std::nullopt;
		}
	}

	std::string CompareSavedStates(const SavedState& expected, const SavedState& actual)
	{
		std::string wrong;
		// Joins the keys of both sides, so a line found on one side only is reported too, with an
		// empty text for the other.
		std::map<std::string, std::pair<std::string, std::string>> lines;
		for (const auto& [key, value] : expected)
			lines[key].first = value;
		for (const auto& [key, value] : actual)
			lines[key].second = value;
		for (const auto& [key, values] : lines)
		{
			// The place may differ by up to 120 units, as the player can move between save and
			// look: "1000 500" against "1072 596" is exactly 120 apart and passes, "1090 580" is
			// about 120.4 apart and is reported. A side without a place is not compared, which is
			// the case for a state read from a save file.
			if (key == "player")
			{
				float ex = 0.0f, ey = 0.0f, ax = 0.0f, ay = 0.0f;
				if (values.first.empty() || values.second.empty())
					continue;
				std::istringstream(values.first) >> ex >> ey;
				std::istringstream(values.second) >> ax >> ay;
				if (std::hypot(ex - ax, ey - ay) <= 120.0f)
					continue;
			}
			else if (values.first == values.second)
				continue;
			wrong += key + ": \"" + values.first + "\" became \"" + values.second + "\"; ";
		}
		return wrong;
	}

	void WriteSavedState(const fs::path& file, const SavedState& state)
	{
		// The file's folder must exist already, as opening the stream does not create it.
		std::ofstream out(file);
		for (const auto& [key, value] : state)
			out << key << "\t" << value << "\n";
	}

	SavedState ReadSavedState(const fs::path& file)
	{
		SavedState state;
		std::ifstream in(file);
		for (std::string line; std::getline(in, line);)
		{
			// The first tab ends the key, so spaces in keys such as "quest ..." come through.
			// Lines without a tab are skipped, and a file that cannot be opened gives an empty
			// state.
			const std::size_t tab = line.find('\t');
			if (tab != std::string::npos)
				state[line.substr(0, tab)] = line.substr(tab + 1);
		}
		return state;
	}

	std::optional<fs::path> FolderOf(const char* variable)
	{
		const char* folder = std::getenv(variable);
		// A variable set to nothing counts as not set, so that no relative path is built from it
		// by accident.
		if (folder == nullptr || folder[0] == '\0')
			return std::nullopt;
		return fs::path(folder);
	}

	ProgramDriver::Options OnTheFolder(const fs::path& folder)
	{
		ProgramDriver::Options options;
		options.documents = folder / "Documents";
		return options;
	}

	void CopyTheSavedFolder(const fs::path& saved, const fs::path& copy)
	{
		// The old copy goes first: files left from it would mix with the new ones, and fs::copy
		// without an overwrite option throws on a file that is already there. `copy` must
		// therefore not be `saved` itself or a folder that holds it.
		fs::remove_all(copy);
		fs::create_directories(copy.parent_path());
		fs::copy(saved, copy, fs::copy_options::recursive);
	}

	// Walks to the door of the current level that leads into the hub and
	// goes through it.
	void BackToTheHub(ProgramDriver& d, const std::string& hub)
	{
		// The name is copied out as a string, so nothing here points into the level once the game
		// runs on.
		const std::optional<std::string> level = d.Probe<std::string>([] {
			const Ingame* game = PlayingGame();
			const LevelDefinition* current = game ? game->GetGame()->GetWorld().levelState.currentLevel : nullptr;
			return current != nullptr ? std::string(current->name.c_str()) : std::string();
		});
		// The ASSERT macros leave this function with a fatal test failure but do not mark the
		// driver as failed, so a caller has to look at both.
		ASSERT_TRUE(level && !level->empty()) << "not in a level";
		const std::vector<GraphDoor> doors = GraphDoors(*level);
		const auto door = std::find_if(
			doors.begin(), doors.end(), [&hub](const GraphDoor& candidate) { return candidate.toLevel == hub; });
		ASSERT_NE(door, doors.end()) << "no door from " << *level << " to " << hub;
		const float doorX = door->at.x;
		const std::string stage = "at the door from " + *level + " to " + hub;

		// Up from the floor the ore was found on, when it lay deeper than the
		// door's; then carefully, as the cave's own walks: out of a hole the
		// ore was dug from, up a step, and through a wall that a jump does
		// not clear.
		if (!ClimbTo(d, door->at, stage))
			return;
		// Where the ore was dug out from under the door, the door is used
		// from the edge of the floor beside its shaft, within its reach.
		const float standX = d.Probe<float>([doorX, doorY = door->at.y] {
			// Tiles are 120 units wide. Rounding down rather than towards zero keeps negative
			// places right: -30 falls in cell -1, not 0. With solid ground below the door, or a
			// tile that cannot be read, the player stands at the door itself.
			const iVector2 cell{std::int32_t(std::floor(doorX / 120.0f)), std::int32_t(std::floor(doorY / 120.0f))};
			if (SolidTile(iVector2{cell.x, cell.y + 1}).value_or(true))
				return doorX;
			// Tries the right neighbour, then the left, for a cell open at the door's height with
			// floor under it; a tile that cannot be read fits neither. The spot is 15 units in
			// from the shaft's edge: for a door at 1260, in cell 10, that is 1335 on the right or
			// 1185 on the left.
			for (const std::int32_t side : {1, -1})
				if (!SolidTile(iVector2{cell.x + side, cell.y}).value_or(true) &&
					SolidTile(iVector2{cell.x + side, cell.y + 1}).value_or(false))
					return side > 0 ? float(cell.x + 1) * 120.0f + 15.0f : float(cell.x) * 120.0f - 15.0f;
			return doorX;
		}).value_or(doorX);
		// Beside a shaft the tolerance is 12, less than the 15 units between the spot and the
		// edge; the 40 used at the door would reach out over the hole.
		if (!StepTo(d, standX, stage, standX == doorX ? 40.0f : 12.0f))
			return;
		// A door is offered once the player has been a while in the level and
		// stands on the ground in its reach; pressed until it opens.
		// What held the player last, for the failure: the program is asked to
		// quit once a stage fails, and cannot be probed after.
		auto seen = std::make_shared<std::string>();
		const Stage offered{"the door to " + hub + " offered",
			[seen, doorX, doorY = door->at.y] {
				// Written anew at each poll and shared with the code below, so the last reading
				// outlives the stage.
				Ingame* game = PlayingGame();
				if (const std::optional<fpVector2> middle = PlayerMiddle())
					*seen = "the player's middle at " + std::to_string(middle->x) + " " + std::to_string(middle->y) +
						", the door at " + std::to_string(doorX) + " " + std::to_string(doorY) + ", " + WhatHoldsThePlayer();
				return game != nullptr && game->GetGame()->GetSimulators().GetPlayerSimulator().interactTarget != 0;
			},
			nullptr};
		if (!d.Reach(offered))
		{
			ADD_FAILURE() << *seen;
			return;
		}
		// No playing game counts as having left, since the next level may still be loading. A
		// failed probe counts too: it ends the presses and leaves the verdict to the stage after
		// them.
		const auto leftTheLevel = [&d, hub] {
			return d.Probe<bool>([hub] { return PlayingGame() == nullptr || PlayingIn(hub); }).value_or(true);
		};
		// Asks before each press, so that the interact button is not pressed again on arrival in
		// the hub.
		for (int press = 0; press < 20 && !leftTheLevel(); ++press)
		{
			if (!d.PressPad("interact") || !d.WaitUpdates(30))
				return;
		}
		// SaveQuitAndLeave looks up the sound position by this stage's exact name, so the two
		// texts must be changed together.
		d.Reach({"through the door to " + hub, [hub] { return PlayingIn(hub); }, nullptr});
	}

	// Follows one save from its notice to the file and back into a state, and writes the snapshot
	// only when both agree. ListenForTheSave must have run before the save began, or its commit is
	// not in the list and the stage waiting for it is not reached.
	bool SeeTheSave(ProgramDriver& d, const std::string& hub, const fs::path& snapshot)
	{
		GameSession* session = nullptr;
		std::optional<std::int32_t> commit;
		const Stage notice{"the save notice",
			[&] {
				session = Session();
				const SaveNotification* shown = ShownSaveNotice();
				if (shown != nullptr)
					commit = shown->GetState();
				return shown != nullptr && session != nullptr;
			},
			[&](const Screenshot& shot) {
				// The notice is fetched again, with its rectangle, because the one found by the
				// poll may have gone by the time of the screenshot.
				fpRect rect;
				const SaveNotification* shown = ShownSaveNotice(&rect);
				if (shown == nullptr)
					return std::string("the notice went");
				if (shown->GetShownKey() != "notification_saving")
					return "the notice says " + shown->GetShownKey();
				return LitShare(shot, CanvasToWindow(rect), 20, "the notice's text");
			}};
		if (!d.Reach(notice))
			return false;
		// Asked for while the session is at hand; the polls below then work with the copied name.
		const std::optional<std::string> file =
			d.Probe<std::string>([&session] { return session->GetFileName(session->GetCurrentProfile()); });
		// The notice names the file's commit and ends as the file handler
		// announces it.
		if (!commit || *commit == SaveNotification::Failed || *commit == SaveNotification::Done)
		{
			// Failed and Done share the state's number with the commit ids, so they are ruled out
			// before the state is used as an id. The -1 in the message stands for no state read.
			d.Fail("the save notice", "it waits for no commit (state " + std::to_string(commit.value_or(-1)) + ")");
			return false;
		}
		const Stage written{"the save in the save folder",
			[&] {
				// A commit announced before this stage began still counts, as the listener has
				// kept it. The announcement must also report success and the file be there, since
				// neither alone shows that this save was written.
				const std::optional<HeardCommit> heard = HeardCommitOf(*commit);
				return file && heard && heard->success && fs::exists(SaveFile(d, *file));
			},
			nullptr};
		if (!file || !d.Reach(written))
			return false;
		// The default HeardCommit has noticeWaited false, so a commit that cannot be found counts
		// as not waited for.
		const std::optional<bool> waited =
			d.Probe<bool>([&commit] { return HeardCommitOf(*commit).value_or(HeardCommit{}).noticeWaited; });
		// Disconnected on the main thread, where the event is raised, and before the verdict
		// below, so that both of its outcomes leave the listener off.
		d.Probe<bool>([] {
			Commits().connection.reset();
			return true;
		});
		if (!waited || !*waited)
		{
			d.Fail("the save in the save folder", "the notice ended before its commit was announced");
			return false;
		}
		// What the game holds once in the hub is what it saved on entering.
		if (!d.Reach({"back in " + hub, [hub] { return PlayingIn(hub); }, nullptr}))
			return false;
		// The outer optional is empty when the probe failed, the inner one when the game had no
		// state or no readable save.
		const std::optional<std::optional<SavedState>> played = d.Probe<std::optional<SavedState>>(PlayedState);
		const std::optional<std::optional<SavedState>> saved = d.Probe<std::optional<SavedState>>(ReadCurrentSave);
		if (!played || !*played || !saved || !*saved)
		{
			d.Fail("the save read back", "no state or no readable save");
			return false;
		}
		const std::string wrong = CompareSavedStates(**played, **saved);
		if (!wrong.empty())
		{
			d.Fail("the save read back", wrong);
			return false;
		}
		// Leaving for the main menu saves again: a continued game brings back
		// the game as it is now.
		WriteSavedState(snapshot, **played);
		return true;
	}

	// Moves down until the selected button has the text key wanted, and leaves accepting it to the
	// caller. `list` is called afresh in each probe, so it may return null while the menu is not
	// shown and its pointer is not kept while the game runs on.
	bool SelectByKey(ProgramDriver& d, const std::string& stage, const std::string& textKey,
		const std::function<const std::vector<std::shared_ptr<Button>>*()>& list)
	{
		for (int press = 0; press < 12; ++press)
		{
			const std::optional<bool> selected = d.Probe<bool>([&] {
				const std::vector<std::shared_ptr<Button>>* buttons = list();
				const int index = buttons != nullptr ? SelectedButton(*buttons) : -1;
				return index >= 0 && (*buttons)[std::size_t(index)]->textKey == textKey;
			});
			// A failed probe ends the search and falls through to the failure below, the same as a
			// key that is not found.
			if (!selected)
				break;
			if (*selected)
				return true;
			if (!d.Press("menu_down"))
				return false;
		}
		d.Fail(stage, textKey + " never selected");
		return false;
	}

	bool OpenTheSystemScreen(ProgramDriver& d)
	{
		// The pause key opens the game menus once the player is free to move.
		bool open = false;
		for (int press = 0; press < 20 && !open; ++press)
		{
			if (!d.Press("menu_pause") || !d.WaitUpdates(10))
				return false;
			// Read after each press, so that menus already open do not get the pause key a second
			// time.
			open = d.Probe<bool>([] { return OpenGameMenus() != nullptr; }).value_or(false);
		}
		if (!open)
		{
			d.Fail("the game menus", "the pause key never opened them");
			return false;
		}
		// Tab by tab to the world map, which shows the levels seen so far,
		// and on to the system screen.
		for (int press = 0; press < 5; ++press)
		{
			if (d.Probe<bool>([] { return ShownMapScreen() != nullptr; }).value_or(false) ||
				!d.Press("menu_previous_tab"))
				break;
		}
		const Stage map{"the world map", [] { return ShownMapScreen() != nullptr; },
			[](const Screenshot& shot) { return MiddleLit(shot, "the world map"); }};
		if (!d.Reach(map))
			return false;
		// The loop ends on arrival, on a failed press or after five tabs, and does not tell which;
		// the stage after it decides.
		for (int press = 0; press < 5; ++press)
		{
			if (d.Probe<bool>([] { return ShownSystemScreen() != nullptr; }).value_or(false) ||
				!d.Press("menu_previous_tab"))
				break;
		}
		const Stage system{"the system screen", [] { return ShownSystemScreen() != nullptr; },
			[](const Screenshot& shot) {
				for (const std::shared_ptr<Button>& button : ShownSystemScreen()->buttonList->buttons)
				{
					if (button && button->textKey == "menu_system_exit")
						return LitShare(shot, CanvasToWindow(button->screenRect), 8, "the exit command");
				}
				return std::string("no exit command");
			}};
		return d.Reach(system);
	}

	bool AnswerASystemCommandYes(ProgramDriver& d, const std::string& command)
	{
		if (!OpenTheSystemScreen(d))
			return false;
		// Null while the screen is not shown, which SelectByKey takes as nothing selected yet.
		const auto commands = []() -> const std::vector<std::shared_ptr<Button>>* {
			const SystemMenuScreen* screen = ShownSystemScreen();
			return screen != nullptr ? &screen->buttonList->buttons : nullptr;
		};
		if (!SelectByKey(d, "the system screen", command, commands) || !d.Press("menu_accept"))
			return false;
		const Stage question{"the question of " + command,
			[] {
				const BasicPopup* popup = AskedInTheGame();
				// Two answers mark a yes or no question, so a popup with another number of buttons
				// is not accepted by mistake.
				return popup != nullptr && popup->buttonLabels.size() == 2;
			},
			[](const Screenshot& shot) { return MiddleLit(shot, "the question's card"); }};
		// The game's popup host takes the question at its next update; "yes"
		// is the first answer and the one selected.
		return d.Reach(question) && d.WaitUpdates(10) && d.Press("menu_accept");
	}

	bool QuitToTheMainMenu(ProgramDriver& d)
	{
		return AnswerASystemCommandYes(d, "menu_system_exit") && d.Reach(MainMenuStage);
	}

	bool LeaveTheProgram(ProgramDriver& d)
	{
		const auto buttons = []() -> const std::vector<std::shared_ptr<Button>>* {
			const MainMenu* main = ShownMainMenu();
			return main != nullptr ? &main->buttons : nullptr;
		};
		// PressToQuit takes the place of Press here because the program ends on this key.
		return SelectByKey(d, "the main menu", "main_menu_exit", buttons) && d.PressToQuit("menu_accept");
	}

	// Connects through a probe, as the event and the commit list belong to the main thread. Call
	// it before the step that makes the game save.
	bool ListenForTheSave(ProgramDriver& d) { return d.Probe<bool>(ListenToCommits).value_or(false); }

	bool SaveQuitAndLeave(ProgramDriver& d, const std::string& hub, const fs::path& snapshot)
	{
		// Heard from before the hub's save on.
		if (!ListenForTheSave(d))
			return false;
		BackToTheHub(d, hub);
		// BackToTheHub returns nothing and can stop in two ways, by a failed stage or by a fatal
		// assertion, so both are asked.
		if (d.Failed() || testing::Test::HasFatalFailure())
			return false;
		if (!SeeTheSave(d, hub, snapshot))
			return false;
		// The hub's music back home, heard out before the quit cuts it short:
		// the level's music takes a cross-fade to come in.
		const std::optional<std::int64_t> home = d.WaveAt("through the door to " + hub);
		// Without a recorded position for that stage there is nothing to search from, and the
		// music is not checked.
		if (home && !d.ExpectSound(*home, "music_townhub"))
			return false;
		return QuitToTheMainMenu(d) && LeaveTheProgram(d);
	}

	bool ContinueTheSavedGame(ProgramDriver& d, const SavedState& saved, const std::vector<Hsv>& hubTiles,
		const std::string& hub)
	{
		// The start-up screens are kept apart so that a program already at the main menu can go
		// straight to ContinueFromTheMainMenu.
		return ThroughTheStartUpScreens(d) && ContinueFromTheMainMenu(d, saved, hubTiles, hub);
	}

	bool ContinueFromTheMainMenu(ProgramDriver& d, const SavedState& saved, const std::vector<Hsv>& hubTiles,
		const std::string& hub)
	{
		if (!d.Reach(MainMenuStage) || !d.Press("menu_accept"))
			return false;
		const Stage profiles{"the profile menu's saved slot",
			[] {
				const ProfileMenu* menu = ShownProfileMenu();
				return menu != nullptr && menu->session != nullptr && menu->indicatorBar != nullptr;
			},
			[](const Screenshot& shot) {
				const ProfileMenu& menu = *ShownProfileMenu();
				const std::int32_t slot = menu.GetSelectedSlot();
				// The accept key acts on the selected slot, so that slot must be the current
				// profile's, hold a valid save and offer to continue before the key is pressed
				// below.
				if (slot != menu.session->GetCurrentProfile())
					return "slot " + std::to_string(slot) + " is selected, not the current profile's";
				if (menu.session->GetSlotSummary(slot).state != SaveSlotState::Valid)
					return std::string("the slot holds no sound save");
				const std::vector<IndicatorBarEntry>& prompts = menu.indicatorBar->entries;
				if (std::none_of(prompts.begin(), prompts.end(), [](const IndicatorBarEntry& entry) {
						return entry.action == "menu_accept" && entry.textKey == "menu_profile_continue";
					}))
					return std::string("accepting does not continue");
				return MiddleLit(shot, "the profiles");
			}};
		if (!d.Reach(profiles) || !d.Press("menu_accept"))
			return false;
		// Looked up with count first, since a const map has no operator[]; a missing line gives an
		// empty text.
		const std::string level = saved.count("level") ? saved.at("level") : std::string();
		const std::string money = saved.count("money") ? saved.at("money") : std::string();
		const Stage continued{"the saved game in " + level, [level] { return PlayingIn(level); },
			[&](const Screenshot& shot) {
				// The whole label is compared with the number set into its text line. A missing
				// amount is taken as "0" because std::stoi throws on an empty text.
				StatusUI& status = PlayingGame()->GetGame()->GetWorld().hud.GetStatusUI();
				if (status.moneyLabel.text !=
					std::string(
						Format::FromLine("menu_statusui_currency_money") % std::stoi(money.empty() ? "0" : money)))
					return "the money label says \"" + status.moneyLabel.text + "\", not " + money;
				const MenuItem* panel = status.GetMenu() ? status.GetMenu()->FindChildPtr("money") : nullptr;
				const MenuItem* label = panel != nullptr ? panel->FindChildPtr("label_money") : nullptr;
				// While the panel is still fading in its text could be too faint to judge, so full
				// opacity is asked for before the pixels are counted.
				if (label == nullptr || status.currencyPanelOpacity < 1.0f)
					return std::string("no money label shown");
				const std::string dark = LitShare(shot, CanvasToWindow(label->screenRect), 50, "the money label");
				if (!dark.empty())
					return dark;
				// The tile colours given are the hub's, so they say nothing about a game saved in
				// another level.
				if (level == hub && TileHueShare(shot, hubTiles) < TileShare)
					return std::string("the hub's tiles are not in view");
				return std::string();
			}};
		if (!d.Reach(continued))
			return false;
		const std::optional<std::optional<SavedState>> played = d.Probe<std::optional<SavedState>>(PlayedState);
		const std::optional<std::optional<SavedState>> file = d.Probe<std::optional<SavedState>>(ReadCurrentSave);
		if (!played || !*played || !file || !*file)
		{
			d.Fail("the continued game", "no state or no readable save");
			return false;
		}
		// Both comparisons are made even if the first finds a difference, as EXPECT_EQ does not
		// stop the test; a difference fails the test while the function still returns true. The
		// first also checks the player's place, within its tolerance; the second cannot, because
		// the file's description has none.
		EXPECT_EQ(CompareSavedStates(saved, **played), "") << "the continued game";
		EXPECT_EQ(CompareSavedStates(saved, **file), "") << "the save as the game reads it";
		return true;
	}
}
