#pragma once

#include "ProgramDriver.h"
#include "Stages.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vek
{
	class BasicPopup;
	class Button;
	class GameMenusUI;
	class MapScreen;
	class Persistent;
	class SystemMenuScreen;
}

// Saving a game as a player does, leaving the program, and going on from
// that save in a new process: the stages and what they compare.
namespace vek::test
{
	// What a save must bring back, one line per key: the level and entrance,
	// money, experience, the pickaxe's tier, the carried resources, each
	// quest's status and objectives and each visited level's completion (all
	// the persistent state records of bosses beaten and caves cleared).
	using SavedState = std::map<std::string, std::string>;
	SavedState DescribeSave(const Persistent& state);
	// The running game's, with the player's middle under "player"; none
	// while no game is loaded. Main thread.
	std::optional<SavedState> PlayedState();
	// The save file of the current profile read with the game's own reader;
	// none when it does not open or parse. Main thread, in a running game.
	std::optional<SavedState> ReadCurrentSave();
	// "" when the two agree: every line but "player" equal, the players within
	// a tile of each other (when both have one); else what differs.
	std::string CompareSavedStates(const SavedState& expected, const SavedState& actual);
	void WriteSavedState(const std::filesystem::path& file, const SavedState& state);
	SavedState ReadSavedState(const std::filesystem::path& file);

	// The folder named by the environment variable; none when it is unset
	// or empty. CTest names the folders of the runs that go on from one
	// another's saves; a run without its folders skips.
	std::optional<std::filesystem::path> FolderOf(const char* variable);
	// A driver's options for a program that saves in the folder, and goes
	// on from what it holds: the documents folder inside it.
	ProgramDriver::Options OnTheFolder(const std::filesystem::path& folder);
	// A run's own copy of the saved folder it goes on from: what `copy` held
	// removed, then `saved` copied into it whole, so that the other runs
	// that go on from the same folder find it as it was left.
	void CopyTheSavedFolder(const std::filesystem::path& saved, const std::filesystem::path& copy);

	// From a level with a door to the hub back through it, steering by the
	// probes (a jump where the way is blocked), into the hub.
	void BackToTheHub(ProgramDriver& driver, const std::string& hub);
	// The file commits the program announces heard from now on, for the
	// next SeeTheSave: called before the door into the hub.
	bool ListenForTheSave(ProgramDriver& driver);
	// Entering the hub saves: the save notice on the screen, the slot's file
	// in the save folder holding what the game holds (its commit heard since
	// ListenForTheSave). The state saved is written to the snapshot file;
	// false when a stage failed.
	bool SeeTheSave(ProgramDriver& driver, const std::string& hub, const std::filesystem::path& snapshot);
	// Moves the selection down with the menu key, as a player reads the
	// list, until the button with that text is the selected one of the
	// list the probe reads (none while the list is not shown).
	bool SelectByKey(ProgramDriver& driver, const std::string& stage, const std::string& textKey,
		const std::function<const std::vector<std::shared_ptr<Button>>*()>& list);
	// The game menus opened with the pause key and, tab by tab, their system
	// screen, its commands on the screen.
	bool OpenTheSystemScreen(ProgramDriver& driver);
	// The game menus opened with the pause key, their system screen, the
	// command (its text key, "menu_system_selfdestruct") and its question's
	// "yes".
	bool AnswerASystemCommandYes(ProgramDriver& driver, const std::string& command);
	// The same with the exit, into the main menu.
	bool QuitToTheMainMenu(ProgramDriver& driver);
	// The main menu's exit: the program ends (the caller reads its exit code).
	bool LeaveTheProgram(ProgramDriver& driver);
	// All of the above from a level with a door to the hub.
	bool SaveQuitAndLeave(ProgramDriver& driver, const std::string& hub, const std::filesystem::path& snapshot);

	// A new process on the same save folder: the start-up screens, the main
	// menu, the profile menu's saved slot continued, into the saved level
	// with the saved state, on the HUD and in the save as the game reads it.
	// The game menus while they are open, and their screens while shown;
	// null otherwise. Main thread.
	GameMenusUI* OpenGameMenus();
	SystemMenuScreen* ShownSystemScreen();
	MapScreen* ShownMapScreen();
	// The newest popup while the game waits for its answer; null otherwise.
	const BasicPopup* AskedInTheGame();
	// The popup the game waits on, judged by its picture, answered with the
	// accept key (pressed again while the new card does not take it yet).
	bool AnswerThePopup(ProgramDriver& driver, const std::string& what);

	bool ContinueTheSavedGame(ProgramDriver& driver, const SavedState& saved, const std::vector<Hsv>& hubTiles,
		const std::string& hub);
	// The same from the main menu on, in a process already past its
	// start-up screens.
	bool ContinueFromTheMainMenu(ProgramDriver& driver, const SavedState& saved, const std::vector<Hsv>& hubTiles,
		const std::string& hub);
}
