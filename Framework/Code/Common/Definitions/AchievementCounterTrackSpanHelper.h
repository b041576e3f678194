#pragma once

#include <cstdint>

namespace vek
{
	// How long a counter's value lives and where it is saved: global counters in
	// the progress file that every profile shares, profile and encounter counters
	// in each profile's save game, character and attack counters nowhere.
	enum class AchievementCounterTrackSpan : int32_t
	{
		Global = 0,
		Profile = 1,
		Encounter = 2,
		Character = 3,
		Attack = 4,
	};

	// "global", "profile", "encounter", "character" or "attack", compared
	// exactly. Anything else (a null pointer included) logs WARNING "Invalid
	// AchievementCounter TrackSpan: " with the text and gives Profile, so that a
	// misspelt counter still lives as long as a save game.
	AchievementCounterTrackSpan ParseAchievementCounterTrackSpan(const char* text);
}
