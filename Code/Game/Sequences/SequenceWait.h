#pragma once

#include "Game/Sequences/Sequence.h"

namespace vek
{
	// A plain pause; the sequence simulator runs it itself.
	// Registered as "wait"; every field starts at zero, false or empty.
	class SequenceWait : public Sequence
	{
	public:
		// The base part of "SeqN", then version 0 and the fields below in their
		// saved order.
		void Save(OutputArchive& out) const override;
		void Load(InputArchive& in) override;

		// Seconds left.
		float remaining = 0.0f;
	};
}
