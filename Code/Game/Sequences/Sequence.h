#pragma once

#include <string>

namespace vek
{
	// A stretch of scripted play that runs over many updates (walking through
	// a door, the player's death, a scripted walk). The level state keeps the
	// running ones, shared, in the order they started; each kind derives from
	// this and its driver sets done when it has finished.
	class Sequence
	{
	public:
		Sequence() = default;
		virtual ~Sequence() = default;
		Sequence(const Sequence&) = delete;
		Sequence& operator=(const Sequence&) = delete;

		// Set by the sequence's driver when it has finished; a finished entry
		// is dropped from the list on the sequence simulator's next update.
		bool done = false;
		// The name the kind is made by ("Death", "WalkTo", "enter_door" ...);
		// set by whoever creates the sequence, never by the sequence itself.
		std::string typeName;
	};
}
