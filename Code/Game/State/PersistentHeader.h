#pragma once

namespace vek
{
	// The part of a profile's persistent state that the profile screens show
	// and each save slot's summary copies. So far the fields the game object
	// reads and writes; the rest comes with the save games.
	struct PersistentHeader
	{
		// A slot that still says so starts from the start outset instead of
		// loading its file; cleared when a game is created.
		bool isNewGame = true;
		// Seconds of play.
		double playTime = 0.0;
	};
}
