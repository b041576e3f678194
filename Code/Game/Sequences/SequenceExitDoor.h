#pragma once

#include "Game/Sequences/Sequence.h"
#include "Common/Shared/Vector2.h"

namespace vek
{
	// Walking out of the door the level was entered through.
	// Registered as "exit_door"; every field starts at zero, false or empty.
	class SequenceExitDoor : public Sequence
	{
	public:
		// The base part of "SeqN", then version 0 and the fields below in their
		// saved order.
		void Save(OutputArchive& out) const override;
		void Load(InputArchive& in) override;

		// Seconds the player keeps walking out of the door.
		float walkTime = 0.0f;
		// The player's velocity while walking out.
		fpVector2 walkVelocity{};
	};
}
