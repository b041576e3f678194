#pragma once

#include "Common/Shared/Vector2.h"

namespace vek
{
	// One recorded simulation step of an interpolated entity: where it stood
	// and where it faced (a unit vector).
	struct InterpolatedEntityFrame
	{
		fpVector2 position{0.0f, 0.0f};
		fpVector2 direction{1.0f, 0.0f};
	};

	// The frame drawn at fraction of the way from one step to the next: the
	// position on the straight line between the two, the direction turned from
	// from's towards to's at an even rate along the shorter arc. Found by
	// FrameInterpolated through argument-dependent lookup.
	InterpolatedEntityFrame Blend(const InterpolatedEntityFrame& from, const InterpolatedEntityFrame& to,
		float fraction);
}
