#pragma once

#include "Game/State/PersistentHeader.h"

#include <cstdint>
#include <string>

namespace vek
{
	enum class SaveSlotState : std::int32_t
	{
		Empty = 0,    // no file found
		Valid = 1,    // a file opened and its header read
		Corrupt = 2,  // a file exists, but no candidate could be read
	};

	// What the profile screens show of one save slot without loading it.
	struct SaveSlotSummary
	{
		// A copy of the slot's "Head" chunk; a fresh game's header by default.
		PersistentHeader header;
		SaveSlotState state = SaveSlotState::Empty;
		// The file the header came from: the slot's own, or its ".backup" when
		// only that one could be read; empty when none could.
		std::string fileName;

		// FormatPlayTime of the header's play time.
		std::string GetPlayTimeText() const;
	};

	// "hh:mm:ss" of whole seconds (truncated); the hours are not wrapped, so a
	// hundred hours and more print with more digits.
	std::string FormatPlayTime(double seconds);
}
