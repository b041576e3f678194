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
		// The base part of "SeqN", then version 0 and the fields below in their
		// saved order.
		void Save(OutputArchive& out) const override;
		void Load(InputArchive& in) override;

		// 0 none, 1 fade, 2, 3 done.
		int32_t state = 0;
		// Seconds until the next step.
		float timer = 0.0f;
	};
}
