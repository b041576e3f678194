#pragma once

#include "Common/Shared/Matrix4.h"

#include <cmath>

namespace vek
{
	// The turn by the angle about z in the particle code's matrix layout (rows
	// x, y, z, translation), shared by the emitter copies and the drawing.
	inline fpMatrix4 ParticleRotation(float radians)
	{
		const float c = std::cos(radians);
		const float s = std::sin(radians);
		fpMatrix4 m = fpMatrix4::Identity();
		m.m[0][0] = c;
		m.m[0][1] = s;
		m.m[1][0] = -s;
		m.m[1][1] = c;
		return m;
	}
}
