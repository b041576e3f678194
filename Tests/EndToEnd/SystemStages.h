#pragma once

#include "ProgramDriver.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// The game menus' system screen as a player uses it: the difficulty's
// question, a command that the level does not allow, and a self-destruct
// after a checkpoint. Each stage leaves the driver failed, naming what it
// waited for, when that never came.
namespace vek::test
{
	// The running game's difficulty and deaths, as its state holds them;
	// none outside a game. Main thread.
	std::optional<bool> PlayedEasyMode();
	std::optional<std::int32_t> PlayedDeaths();
	// The same read from the current profile's save file with the game's
	// own reader; none when it does not open or parse. Main thread.
	std::optional<bool> SavedEasyMode();
	// The tier of that upgrade in the same save; none as above.
	std::optional<std::int32_t> SavedUpgradeTier(const std::string& upgrade);

	// On the system screen: the difficulty's question opens on the
	// difficulty the game has ("difficulty_normal"), backing out of it keeps
	// that, and a second question answered "difficulty_easy" makes the game
	// easy. The screen is shown again after each answer.
	bool ChooseTheEasyDifficulty(ProgramDriver& driver);

	// On the system screen: the command of that text key is disabled yet
	// selectable, its description on the screen, and pressing it shows no
	// question and leaves the game as it was.
	bool ACommandThatDoesNothing(ProgramDriver& driver, const std::string& command);

	// A scene the level plays on its own read through with the accept key,
	// line by line, until the player has been free to move for a second.
	bool ThroughTheLevelsScene(ProgramDriver& driver);
	// Walks towards x until the player's middle is within 40 of it or a
	// scene of the level stops the walk, then through that scene.
	bool WalkThroughAnyScene(ProgramDriver& driver, float x, const std::string& what);

	// The game menus closed with the cancel key, back in play.
	bool CloseTheGameMenus(ProgramDriver& driver);

	// In a level that took a checkpoint on entry: the floor under the
	// player dug, then a self-destruct offered as the checkpoint's
	// ("menu_system_selfdestruct_checkpoint") and answered "yes"; the death
	// popup says the checkpoint brings the player back and, answered, the
	// level is as it was at the checkpoint: the dug tile solid again, the
	// player at rest where the level was entered, one death more counted.
	bool SelfDestructBackToTheCheckpoint(ProgramDriver& driver, const std::string& level);

	// On the system screen, the town portal bought: its command enabled and
	// pressed; where the level does not let the player leave that way, the
	// card that says so ("popup_town_portal_disabled_title") answered and
	// the game menus closed, the player still in the level.
	bool TheTownPortalRefused(ProgramDriver& driver, const std::string& level);
	// The same where the level lets the player go: its question
	// ("popup_town_portal_title") answered "yes" and the game's restart
	// level reached, the player in it.
	bool TheTownPortalHome(ProgramDriver& driver);
}
