/*
 * Writes and reads a body's motion as one tagged, versioned chunk; raw bytes carry no field names,
 * so Save and Load must go through the five vectors in the same order.
 */
#include "Game/Physics/MotionState.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

namespace vek
{
	void MotionState::Save(OutputArchive& out) const
	{
		out.WriteTag("POBS", 0);
		out.WriteRaw8(velocity);
		out.WriteRaw8(acceleration);
		out.WriteRaw8(gravity);
		out.WriteRaw8(pendingVelocity);
		out.WriteRaw8(transientVelocity);
	}

	void MotionState::Load(InputArchive& in)
	{
		in.ExpectTag("POBS");
		in.ReadVersion(0);
		in.ReadRaw8(velocity);
		in.ReadRaw8(acceleration);
		in.ReadRaw8(gravity);
		in.ReadRaw8(pendingVelocity);
		in.ReadRaw8(transientVelocity);
	}
}
