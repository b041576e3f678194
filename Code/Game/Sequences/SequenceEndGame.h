#pragma once

#include "Game/Sequences/Sequence.h"

#include <cstdint>

namespace vek
{
	// The end of the game: a fade and the hand-over to the in-game state.
	// Registered as "EndGame"; every field starts at zero, false or empty.
	class SequenceEndGame : public Sequence
	{
	public:
		// 0 none, 1 fade, 2, 3 done.
		int32_t state = 0;
		// Seconds until the next step.
		float timer = 0.0f;
	};
}
