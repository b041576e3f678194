#pragma once

#include "Game/Sequences/Sequence.h"

namespace vek
{
	// A plain pause; the sequence simulator runs it itself.
	// Registered as "wait"; every field starts at zero, false or empty.
	class SequenceWait : public Sequence
	{
	public:
		// Seconds left.
		float remaining = 0.0f;
	};
}
