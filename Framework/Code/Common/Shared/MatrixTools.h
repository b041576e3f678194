#pragma once

#include "Common/Shared/Matrix4.h"
#include "Common/Shared/Vector3.h"

namespace vek::MatrixTools
{
	// Element i of the 16 floats as OpenGL numbers them (column after column of
	// the column-vector matrix): element 12, 13 and 14 are the translation.
	inline float& At(fpMatrix4& matrix, int i) { return matrix.Data()[i]; }
	inline float At(const fpMatrix4& matrix, int i) { return matrix.Data()[i]; }

	// The product a × b of the column-vector matrices: a point goes through b
	// first, then through a (with row vectors, p · b · a). A projection P and a
	// view V combine as Multiply(P, V).
	fpMatrix4 Multiply(const fpMatrix4& a, const fpMatrix4& b);

	// The inverse: the adjugate over the determinant, in single precision. The
	// determinant is not tested: a singular matrix gives infinities or NaNs,
	// which callers with invertible transforms (views, scales, moves) never see.
	fpMatrix4 Inverse(const fpMatrix4& matrix);

	// The point (x, y, z, 1) through the matrix, the fourth coordinate dropped:
	// x·m0 + y·m4 + z·m8 + m12 and so on.
	fpVector3 TransformPoint(const fpMatrix4& matrix, const fpVector3& point);
}
