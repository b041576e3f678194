#pragma once

#include "Common/Shared/Matrix4.h"

namespace vek
{
	// An affine 3D transform of twelve floats, column by column: the X, Y and
	// Z axes and the translation. A point p maps to X·px + Y·py + Z·pz + T.
	// Products treat both sides as 4x4 matrices whose last row is (0, 0, 0, 1).
	struct fpMatrix34
	{
		float x[3] = {1.0f, 0.0f, 0.0f};
		float y[3] = {0.0f, 1.0f, 0.0f};
		float z[3] = {0.0f, 0.0f, 1.0f};
		float t[3] = {0.0f, 0.0f, 0.0f};

		static fpMatrix34 Identity() { return {}; }

		// A 2D transform (a, b, c, d, tx, ty): X = (a, b, 0), Y = (c, d, 0),
		// Z = (0, 0, 1), T = (tx, ty, 0).
		static fpMatrix34 From2D(float a, float b, float c, float d, float tx, float ty)
		{
			return {{a, b, 0.0f}, {c, d, 0.0f}, {0.0f, 0.0f, 1.0f}, {tx, ty, 0.0f}};
		}

		// The same transform as a 4x4 matrix of row-vector convention (the axes
		// in rows 0 to 2, the translation in row 3).
		fpMatrix4 ToMatrix4() const
		{
			return fpMatrix4{{{x[0], x[1], x[2], 0.0f}, {y[0], y[1], y[2], 0.0f}, {z[0], z[1], z[2], 0.0f},
				{t[0], t[1], t[2], 1.0f}}};
		}
	};

	// a · b: b applied first.
	inline fpMatrix34 operator*(const fpMatrix34& a, const fpMatrix34& b)
	{
		fpMatrix34 result;
		const auto apply = [&a](const float v[3], float out[3], float w) {
			for (int i = 0; i < 3; ++i)
				out[i] = a.x[i] * v[0] + a.y[i] * v[1] + a.z[i] * v[2] + a.t[i] * w;
		};
		apply(b.x, result.x, 0.0f);
		apply(b.y, result.y, 0.0f);
		apply(b.z, result.z, 0.0f);
		apply(b.t, result.t, 1.0f);
		return result;
	}

	inline bool operator==(const fpMatrix34& a, const fpMatrix34& b)
	{
		for (int i = 0; i < 3; ++i)
			if (a.x[i] != b.x[i] || a.y[i] != b.y[i] || a.z[i] != b.z[i] || a.t[i] != b.t[i])
				return false;
		return true;
	}
}
