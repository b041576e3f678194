#pragma once

namespace vek
{
	// A 4x4 float matrix for transforms and projections. Points are row
	// vectors multiplied from the left (p' = p · M), so m[3][0], m[3][1] and
	// m[3][2] hold the translation. Stored row after row; that memory layout is
	// what OpenGL expects of a column-vector matrix, so the 16 floats upload
	// without transposing. The projection builders belong to the renderer.
	struct fpMatrix4
	{
		float m[4][4] = {};

		static const fpMatrix4& Identity();	// ones on the diagonal, zeros elsewhere

		const float* Data() const { return &m[0][0]; }
		float* Data() { return &m[0][0]; }
	};

	// All 16 floats equal.
	inline bool operator==(const fpMatrix4& a, const fpMatrix4& b)
	{
		for (int row = 0; row < 4; ++row)
			for (int col = 0; col < 4; ++col)
				if (a.m[row][col] != b.m[row][col])
					return false;
		return true;
	}
	inline bool operator!=(const fpMatrix4& a, const fpMatrix4& b) { return !(a == b); }

	inline const fpMatrix4& fpMatrix4::Identity()
	{
		static const fpMatrix4 value{{{1.0f, 0.0f, 0.0f, 0.0f},
			{0.0f, 1.0f, 0.0f, 0.0f},
			{0.0f, 0.0f, 1.0f, 0.0f},
			{0.0f, 0.0f, 0.0f, 1.0f}}};
		return value;
	}
}
