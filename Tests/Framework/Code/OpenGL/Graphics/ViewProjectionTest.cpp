/*
 * Checks the matrices that ViewProjection builds for orthographic, perspective and stereo views,
 * and how fpMatrix4 compares. ToClip sends a point through a finished matrix, so many expectations
 * are written as clip positions, while the perspective tests also read single elements. Matrices
 * are column-major, with the translation in elements 12 to 14. The tests also pin down which flags
 * a builder writes and which it leaves to its caller.
 */
#include "OpenGL/Graphics/ViewProjection.h"

#include "Common/Graphics/DrawContext.h"
#include "Common/Shared/MatrixTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace vek
{
	namespace
	{
		using MatrixTools::At;

		struct Clip
		{
			float x, y, z, w;
		};

		// The point (x, y, z, 1) through the column-major matrix, w kept.
		Clip ToClip(const fpMatrix4& m, float x, float y, float z)
		{
			return {x * At(m, 0) + y * At(m, 4) + z * At(m, 8) + At(m, 12),
				x * At(m, 1) + y * At(m, 5) + z * At(m, 9) + At(m, 13),
				x * At(m, 2) + y * At(m, 6) + z * At(m, 10) + At(m, 14),
				x * At(m, 3) + y * At(m, 7) + z * At(m, 11) + At(m, 15)};
		}

		fpMatrix4 Translation(float x, float y, float z)
		{
			fpMatrix4 m = fpMatrix4::Identity();
			At(m, 12) = x;
			At(m, 13) = y;
			At(m, 14) = z;
			return m;
		}

		DrawContext ContextOfFill(float width, float height, std::int32_t eye)
		{
			DrawContext context;
			context.viewport = Viewport{};
			// The aspect ratio of the perspective tests comes from this rectangle.
			context.viewport->fillRect = {0.0f, 0.0f, width, height};
			context.eye = eye;
			return context;
		}
	}

	TEST(ViewProjection, OrthographicMapsTheRectangleOntoTheClipSquare)
	{
		struct Case
		{
			const char* name;
			// Given as x, y, width and height: {100, 50, 200, 100} reaches to (300, 150), the
			// point that lands on (1, 1) with y up.
			fpRect rect;
			bool yDown;
			float x, y;            // a point of the rectangle
			float clipX, clipY;    // where it lands
		} cases[] = {
			{"top-left, y down", {0, 0, 1920, 1080}, true, 0, 0, -1, 1},
			{"bottom-right, y down", {0, 0, 1920, 1080}, true, 1920, 1080, 1, -1},
			{"centre", {0, 0, 1920, 1080}, true, 960, 540, 0, 0},
			{"origin, y up", {0, 0, 1920, 1080}, false, 0, 0, -1, -1},
			{"top of y up", {0, 0, 1920, 1080}, false, 1920, 1080, 1, 1},
			{"offset rectangle, y down", {100, 50, 200, 100}, true, 100, 50, -1, 1},
			{"offset rectangle, y up", {100, 50, 200, 100}, false, 300, 150, 1, 1},
		};
		for (const Case& c : cases)
		{
			ViewProjection vp;
			// Set beforehand so that the last check shows Orthographic clearing it.
			vp.hasSecondView = true;
			ViewProjection::Orthographic(vp, c.rect, fpMatrix4::Identity(), -1024.0f, 1024.0f, c.yDown);
			const Clip clip = ToClip(vp.viewProjection, c.x, c.y, 0.0f);
			EXPECT_NEAR(clip.x, c.clipX, 1e-5f) << c.name;
			EXPECT_NEAR(clip.y, c.clipY, 1e-5f) << c.name;
			EXPECT_EQ(clip.w, 1.0f) << c.name;
			EXPECT_TRUE(vp.orthographic) << c.name;
			EXPECT_FALSE(vp.hasSecondView) << c.name;
		}
	}

	TEST(ViewProjection, OrthographicDepthRunsFromMinusNearToMinusFar)
	{
		// Depth is (-z - near) / (far - near), in the range 0 to 1. For -1024..1024, z = 1024
		// gives (-1024 + 1024) / 2048 = 0 and z = -1024 gives 1.
		struct Case
		{
			float nearZ, farZ, z, depth;
		} cases[] = {
			{0, 1, 0, 0}, {0, 1, -1, 1}, {0, 1, -0.5f, 0.5f}, {-1024, 1024, 1024, 0}, {-1024, 1024, -1024, 1},
		};
		for (const Case& c : cases)
		{
			ViewProjection vp;
			ViewProjection::Orthographic(vp, {0, 0, 64, 64}, fpMatrix4::Identity(), c.nearZ, c.farZ, true);
			EXPECT_NEAR(ToClip(vp.projection, 0, 0, c.z).z, c.depth, 1e-6f) << c.nearZ << ".." << c.farZ << " z " << c.z;
		}
	}

	TEST(ViewProjection, ViewProjectionAppliesTheViewFirst)
	{
		ViewProjection vp;
		// The view takes the origin to (960, 540), which projects to (0, 0). Multiplied the other
		// way round, the origin would project to (-1, 1) first and end up at (959, 541).
		const fpMatrix4 view = Translation(960.0f, 540.0f, 0.0f);
		ViewProjection::Orthographic(vp, {0, 0, 1920, 1080}, view, 0.0f, 1.0f, true);
		EXPECT_EQ(vp.view, view);
		// The origin moved to the centre of the canvas by the view.
		const Clip clip = ToClip(vp.viewProjection, 0.0f, 0.0f, 0.0f);
		EXPECT_NEAR(clip.x, 0.0f, 1e-6f);
		EXPECT_NEAR(clip.y, 0.0f, 1e-6f);
		EXPECT_EQ(vp.viewProjection, MatrixTools::Multiply(vp.projection, vp.view));
	}

	TEST(ViewProjection, PerspectiveFlipsProjectionOnlyAfterViewProjectionWasFormed)
	{
		ViewProjection vp;
		// Both flags start out true so that a write by Perspective would show; PerspectiveForView,
		// in contrast, clears them.
		vp.orthographic = true;
		vp.hasSecondView = true;
		const float fov = std::numbers::pi_v<float> / 2.0f;  // c = 1 / tan(45°) = 1
		ViewProjection::Perspective(vp, fpMatrix4::Identity(), 2.0f, fov, 1.0f, 100.0f);

		// With aspect 2 and c = 1 the horizontal scale is 1 / 2. The vertical scale is -1 in
		// projection but +1 in viewProjection, so after this call viewProjection is not the
		// product of the stored projection and view.
		EXPECT_NEAR(At(vp.projection, 0), 0.5f, 1e-6f);
		EXPECT_NEAR(At(vp.projection, 5), -1.0f, 1e-6f);
		EXPECT_NEAR(At(vp.viewProjection, 5), 1.0f, 1e-6f);
		// This element makes w equal to -z: 1 at the near plane and 100 at the far one. That is
		// why the depths below are divided by w.
		EXPECT_EQ(At(vp.projection, 11), -1.0f);
		// Depth 0 at −near, 1 at −far.
		const Clip nearPoint = ToClip(vp.viewProjection, 0, 0, -1.0f);
		const Clip farPoint = ToClip(vp.viewProjection, 0, 0, -100.0f);
		EXPECT_NEAR(nearPoint.z / nearPoint.w, 0.0f, 1e-6f);
		EXPECT_NEAR(farPoint.z / farPoint.w, 1.0f, 1e-5f);
		// The flags are the caller's.
		EXPECT_TRUE(vp.orthographic);
		EXPECT_TRUE(vp.hasSecondView);
	}

	TEST(ViewProjection, PerspectiveForViewShiftsOnlyTheEyesOfAStereoView)
	{
		const fpMatrix4 view = Translation(1.0f, 2.0f, -3.0f);
		const float fov = 1.0f;

		// A separation of 4 without an eye and an eye with a separation of 0 must both leave the
		// matrices unshifted, and exactly equal.
		ViewProjection mono;
		ViewProjection::PerspectiveForView(mono, ContextOfFill(1920, 1080, DrawContext::NoEye), view, fov, 1, 50, 4.0f);
		ViewProjection noSeparation;
		ViewProjection::PerspectiveForView(noSeparation, ContextOfFill(1920, 1080, DrawContext::LeftEye), view, fov, 1,
			50, 0.0f);
		EXPECT_EQ(mono.projection, noSeparation.projection);
		EXPECT_EQ(mono.view, noSeparation.view);
		EXPECT_EQ(mono.viewProjection, noSeparation.viewProjection);
		EXPECT_EQ(mono.view, view);
		EXPECT_NEAR(At(mono.projection, 0), At(mono.projection, 5) * 1080.0f / 1920.0f, 1e-6f);
		EXPECT_FALSE(mono.orthographic);

		struct Case
		{
			std::int32_t eye;
			float sign;
		} cases[] = {{DrawContext::LeftEye, 1.0f}, {DrawContext::RightEye, -1.0f}};
		for (const Case& c : cases)
		{
			ViewProjection eye;
			eye.hasSecondView = true;
			ViewProjection::PerspectiveForView(eye, ContextOfFill(1920, 1080, c.eye), view, fov, 1, 50, 4.0f);
			// For the left eye this is 1 + 0.26092 = 1.26092, for the right 0.73908: the shift is
			// added to the translation the view already had.
			EXPECT_FLOAT_EQ(At(eye.view, 12), 1.0f + c.sign * 0.06523f * 4.0f) << c.eye;
			EXPECT_FLOAT_EQ(At(eye.projection, 8), c.sign * 0.130469f * 4.0f) << c.eye;
			// Unlike after Perspective, the product must match the stored matrices, with both
			// shifts included.
			EXPECT_EQ(eye.viewProjection, MatrixTools::Multiply(eye.projection, eye.view)) << c.eye;
			EXPECT_FALSE(eye.hasSecondView) << c.eye;
		}
	}

	TEST(ViewProjection, HorizontalFieldOfViewFixesTheHorizontalScale)
	{
		// 90° across: x at the edge of the view for a point as far to the side as
		// it is ahead, whatever the aspect.
		for (const float height : {1080.0f, 600.0f})
		{
			ViewProjection vp;
			vp.orthographic = true;
			ViewProjection::PerspectiveHorizontalFov(vp, ContextOfFill(1920, height, DrawContext::NoEye),
				fpMatrix4::Identity(), std::numbers::pi_v<float> / 2.0f, 1, 50, 0);
			EXPECT_NEAR(At(vp.projection, 0), 1.0f, 1e-5f) << height;
			// The vertical scale takes up the aspect: 1920 / 1080 is about 1.78 and 1920 / 600 is
			// 3.2.
			EXPECT_NEAR(At(vp.projection, 5), 1920.0f / height, 1e-4f) << height;
			EXPECT_FALSE(vp.orthographic);
		}
	}

	TEST(fpMatrix4, EqualityComparesFloatsNotBytes)
	{
		fpMatrix4 positive = fpMatrix4::Identity();
		fpMatrix4 negative = fpMatrix4::Identity();
		// Minus zero differs from zero in its sign bit but is equal as a float, so a byte
		// comparison would fail here.
		At(negative, 12) = -0.0f;
		EXPECT_TRUE(positive == negative);

		fpMatrix4 nan = fpMatrix4::Identity();
		At(nan, 7) = std::numeric_limits<float>::quiet_NaN();
		// The copy has the same elements, yet NaN is unequal to itself, so a matrix that holds one
		// is not equal even to its own copy.
		const fpMatrix4 sameNan = nan;
		EXPECT_FALSE(nan == sameNan);
		EXPECT_TRUE(nan != sameNan);
	}
}
