#pragma once

#include "ProgramDriver.h"
#include "SaveStages.h"
#include "Stages.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The end of the game after the Colossus falls, as a player sees and hears
// it: the farewell on the black, the finished game saved, the end's movie
// with its lines over the dawn, its credits and ranking, and the main menu;
// then the finished game continued in the town and left for the main menu
// again, which no longer plays the end. Each stage leaves the driver failed,
// naming what it waited for, when that never came.
namespace vek::test
{
	inline const std::string TheFarewell = "the player held, the farewell typed out on the black";
	inline const std::string TheEndsCredits = "the credits rolling after the end";
	// The marks of the recording (ProgramDriver::WaveAt).
	inline const std::string TheEndsCreditsOpen = "the end's credits open";
	inline const std::string TheEndsRanking = "the end's ranking open";
	inline const std::string BackAtTheMainMenu = "the main menu after the end";

	// What the end saved, written into the foundry's folder for the process
	// that continues the finished game.
	inline const char* const EndedSnapshot = "ended.txt";

	// The dawn's two lines of the end's movie, in the order it shows them.
	inline const std::array<const char*, 2> DawnLines = {"ending_dawn_1", "ending_dawn_2"};

	// What followed her end.
	struct ColossusEnd
	{
		// The player's moves held as the farewell showed.
		bool held = false;
		// The foundry's quest as the game held it (a completed quest keeps
		// no objectives: "completed" says "beat_colossus" was done, as the
		// quest completes on it), and the save the end made.
		std::string quest;
		std::optional<SavedState> saved;
		// "games_finished" as "progress.dat" holds it after the end's save.
		std::optional<std::int32_t> gamesFinished;
		// "ach_finish_game" unlocked once the credits showed.
		bool finishUnlocked = false;
	};
	// From her defeat on, as a player sees it: the player held and the
	// last words typed out on the black, the foundry's quest read, the game
	// saved as a finished one that goes on in the town, the achievements'
	// progress file written; then the front end's end: the dawn's lines in
	// the black strip below the movie, the credits with the end's own music,
	// hurried along, the ranking of the finished game with its medals and
	// achievements, and the main menu; the end's three pieces of music heard
	// in their order. False after a failure.
	bool SeeHerEnd(ProgramDriver& d, ColossusEnd& seen);

	// The value of the global counter in the achievements' progress file
	// (unscrambled, its checksum checked); none when the file is missing,
	// damaged or does not name the counter.
	std::optional<std::int32_t> ProgressCounter(const std::filesystem::path& file, const std::string& counter);

	// From the main menu, the finished game continued into the town as it
	// was saved, then left for the main menu again: the menu's own movie and
	// theme, no end's credits or ranking on the way. False after a failure.
	bool OnInTheTownAfterTheEnd(
		ProgramDriver& d, const SavedState& saved, const std::vector<Hsv>& hubTiles, const std::string& hub);
}
