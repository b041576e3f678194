#pragma once

#include "Common/Shared/Vector2.h"

namespace vek
{
	class InputArchive;
	class OutputArchive;

	// The motion of one simulated body. It lives in the body's physics
	// component; the physical object only points to it, so whoever holds it
	// must not move it while the object exists.
	struct MotionState
	{
		fpVector2 velocity;
		// Applied by movement code and scripts.
		fpVector2 acceleration;
		// The world gravity times the body's gravity multiplier.
		fpVector2 gravity;
		// Added to the velocity once by the next step, then cleared.
		fpVector2 pendingVelocity;
		// Carries the body during the next step only (conveyors write it
		// every frame).
		fpVector2 transientVelocity;

		// The "POBS" chunk: the tag, version 0, then the five vectors in the
		// order above as 40 raw bytes.
		void Save(OutputArchive& out) const;
		// Reads the chunk into this record; throws InputArchive::CorruptData
		// ("Invalid tag", "Invalid version", "Unexpected end of stream").
		void Load(InputArchive& in);
	};
}
