/*
 * Checks the matrix product, the transform of a point and the inverse, using matrices built from a
 * translation or a scale. The builders set elements by number through At, and the tests compare
 * the results with values worked out by hand or with the identity.
 */
#include "Common/Shared/MatrixTools.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		using MatrixTools::At;

		fpMatrix4 Translation(float x, float y, float z)
		{
			fpMatrix4 m = fpMatrix4::Identity();
			At(m, 12) = x;
			At(m, 13) = y;
			At(m, 14) = z;
			return m;
		}

		fpMatrix4 Scale(float x, float y, float z)
		{
			// Only the diagonal is set, so this counts on a new matrix starting out as zeros.
			fpMatrix4 m;
			At(m, 0) = x;
			At(m, 5) = y;
			At(m, 10) = z;
			At(m, 15) = 1.0f;
			return m;
		}
	}

	// For x the first order gives (1 + 10) × 2 = 22, the second 1 × 2 + 10 = 12. Small whole
	// numbers are exact in float, so the comparisons need no tolerance.
	TEST(MatrixTools, ProductAppliesTheRightFactorFirst)
	{
		const fpMatrix4 scale = Scale(2.0f, 3.0f, 4.0f);
		const fpMatrix4 move = Translation(10.0f, 20.0f, 30.0f);
		const fpVector3 point{1.0f, 1.0f, 1.0f};

		// scale × move: moved first, then scaled, so the translation is scaled too.
		const fpVector3 movedThenScaled = MatrixTools::TransformPoint(MatrixTools::Multiply(scale, move), point);
		EXPECT_EQ(movedThenScaled.x, 22.0f);
		EXPECT_EQ(movedThenScaled.y, 63.0f);
		EXPECT_EQ(movedThenScaled.z, 124.0f);

		const fpVector3 scaledThenMoved = MatrixTools::TransformPoint(MatrixTools::Multiply(move, scale), point);
		EXPECT_EQ(scaledThenMoved.x, 12.0f);
		EXPECT_EQ(scaledThenMoved.y, 23.0f);
		EXPECT_EQ(scaledThenMoved.z, 34.0f);

		EXPECT_EQ(MatrixTools::Multiply(fpMatrix4::Identity(), move), move);
		EXPECT_EQ(MatrixTools::Multiply(move, fpMatrix4::Identity()), move);
	}

	TEST(MatrixTools, ElementNumbersAreOpenGLsWithTranslationInTwelveToFourteen)
	{
		const fpMatrix4 move = Translation(5.0f, 6.0f, 7.0f);
		// Element 12 is m[3][0], so an element's number is 4 × the first index + the second.
		EXPECT_EQ(move.m[3][0], 5.0f);
		EXPECT_EQ(move.m[3][2], 7.0f);
		const fpVector3 moved = MatrixTools::TransformPoint(move, {1.0f, 2.0f, 3.0f});
		EXPECT_EQ(moved.x, 6.0f);
		EXPECT_EQ(moved.y, 8.0f);
		EXPECT_EQ(moved.z, 10.0f);
	}

	TEST(MatrixTools, InverseUndoesAGeneralMatrix)
	{
		// Scale, shear, rotation-like terms and a translation all at once, and
		// a plain move: each times its inverse is the identity.
		fpMatrix4 general{{{2.0f, 0.5f, 0.0f, 0.0f},
			{-0.25f, 1.5f, 0.3f, 0.0f},
			{0.1f, 0.0f, 3.0f, 0.2f},
			{10.0f, -7.0f, 4.0f, 1.0f}}};
		for (const fpMatrix4& m : {general, Translation(-860.0f, -490.0f, 0.0f), Scale(0.05f, 0.05f, 1.0f)})
		{
			const fpMatrix4 product = MatrixTools::Multiply(m, MatrixTools::Inverse(m));
			// Inverting rounds, hence the tolerance instead of an exact comparison with the
			// identity.
			for (int row = 0; row < 4; ++row)
				for (int col = 0; col < 4; ++col)
					EXPECT_NEAR(product.m[row][col], row == col ? 1.0f : 0.0f, 1e-5f) << row << "," << col;
		}
	}
}
