#include "Common/Shared/MatrixTools.h"

namespace vek::MatrixTools
{
	fpMatrix4 Multiply(const fpMatrix4& a, const fpMatrix4& b)
	{
		// Row-vector storage holds the transpose of the column-vector matrix,
		// and (A·B)ᵀ = Bᵀ·Aᵀ: the stored product is b's rows times a's columns.
		fpMatrix4 result;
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

	fpVector3 TransformPoint(const fpMatrix4& matrix, const fpVector3& point)
	{
		const auto& m = matrix.m;
		return {point.x * m[0][0] + point.y * m[1][0] + point.z * m[2][0] + m[3][0],
			point.x * m[0][1] + point.y * m[1][1] + point.z * m[2][1] + m[3][1],
			point.x * m[0][2] + point.y * m[1][2] + point.z * m[2][2] + m[3][2]};
	}
}
