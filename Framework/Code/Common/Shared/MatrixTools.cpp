/*
 * Multiplies and inverts 4x4 matrices and applies them to points. Storage is for row vectors while
 * Multiply takes its arguments in column-vector order, so for affine matrices TransformPoint with
 * Multiply(a, b) matches going through b and then a. Results are built in separate objects, so the
 * inputs stay intact.
 */
#include "Common/Shared/MatrixTools.h"

namespace vek::MatrixTools
{
	fpMatrix4 Multiply(const fpMatrix4& a, const fpMatrix4& b)
	{
		// Row-vector storage holds the transpose of the column-vector matrix,
		// and (A·B)ᵀ = Bᵀ·Aᵀ: the stored product is b's rows times a's columns.
		fpMatrix4 result;
		// With a scaling by 2 and b moving x by 5, result.m[3][0] is 5 * 2 = 10: the move is
		// scaled too.
		for (int row = 0; row < 4; ++row)
			for (int col = 0; col < 4; ++col)
			{
				float sum = 0.0f;
				for (int k = 0; k < 4; ++k)
					sum += b.m[row][k] * a.m[k][col];
				result.m[row][col] = sum;
			}
		return result;
	}

	fpMatrix4 Inverse(const fpMatrix4& matrix)
	{
		// Cofactors from the 2x2 minors of the top two and the bottom two rows.
		const auto& m = matrix.m;
		// s0 to s5 take the column pairs 01, 02, 03, 12, 13 and 23 of rows 0 and 1; c0 to c5 take
		// the same pairs of rows 2 and 3.
		const float s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
		const float s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
		const float s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
		const float s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
		const float s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
		const float s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
		const float c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
		const float c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
		const float c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
		const float c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
		const float c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
		const float c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
		// Each top minor meets the bottom minor of the two other columns, so the indices add up to
		// 5.
		const float determinant = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
		const float r = 1.0f / determinant;

		fpMatrix4 out;
		auto& o = out.m;
		// o[i][j] is the signed cofactor of m[j][i]. Columns 0 and 1 therefore use the c minors,
		// columns 2 and 3 the s minors. For a scale by 2 on three axes, o[0][0] is 2 * 2 / 8 =
		// 0.5.
		o[0][0] = (m[1][1] * c5 - m[1][2] * c4 + m[1][3] * c3) * r;
		o[0][1] = (-m[0][1] * c5 + m[0][2] * c4 - m[0][3] * c3) * r;
		o[0][2] = (m[3][1] * s5 - m[3][2] * s4 + m[3][3] * s3) * r;
		o[0][3] = (-m[2][1] * s5 + m[2][2] * s4 - m[2][3] * s3) * r;
		o[1][0] = (-m[1][0] * c5 + m[1][2] * c2 - m[1][3] * c1) * r;
		o[1][1] = (m[0][0] * c5 - m[0][2] * c2 + m[0][3] * c1) * r;
		o[1][2] = (-m[3][0] * s5 + m[3][2] * s2 - m[3][3] * s1) * r;
		o[1][3] = (m[2][0] * s5 - m[2][2] * s2 + m[2][3] * s1) * r;
		o[2][0] = (m[1][0] * c4 - m[1][1] * c2 + m[1][3] * c0) * r;
		o[2][1] = (-m[0][0] * c4 + m[0][1] * c2 - m[0][3] * c0) * r;
		o[2][2] = (m[3][0] * s4 - m[3][1] * s2 + m[3][3] * s0) * r;
		o[2][3] = (-m[2][0] * s4 + m[2][1] * s2 - m[2][3] * s0) * r;
		o[3][0] = (-m[1][0] * c3 + m[1][1] * c1 - m[1][2] * c0) * r;
		o[3][1] = (m[0][0] * c3 - m[0][1] * c1 + m[0][2] * c0) * r;
		o[3][2] = (-m[3][0] * s3 + m[3][1] * s1 - m[3][2] * s0) * r;
		o[3][3] = (m[2][0] * s3 - m[2][1] * s1 + m[2][2] * s0) * r;
		return out;
	}

	fpVector3 TransformPoint(const fpMatrix4& matrix, const fpVector3& point)
	{
		const auto& m = matrix.m;
		// Column 3 is not read and nothing is divided by w, so a perspective projection's result
		// comes out undivided.
		return {point.x * m[0][0] + point.y * m[1][0] + point.z * m[2][0] + m[3][0],
			point.x * m[0][1] + point.y * m[1][1] + point.z * m[2][1] + m[3][1],
			point.x * m[0][2] + point.y * m[1][2] + point.z * m[2][2] + m[3][2]};
	}
}
