#pragma once

#include "Common/Shared/Matrix4.h"
#include "Common/Shared/Rect.h"

namespace vek
{
	struct DrawContext;

	// The projection and view that every batch carries and hands to its effect.
	// Element numbers in the comments are OpenGL's column-major ones
	// (MatrixTools::At). The functions here fill the first set and clear
	// hasSecondView; owners that need a second set fill it themselves.
	struct ViewProjection
	{
		fpMatrix4 projection;      // P
		fpMatrix4 view;            // V
		fpMatrix4 viewProjection;  // P × V
		fpMatrix4 projection2;
		fpMatrix4 view2;
		fpMatrix4 viewProjection2;  // projection2 × view2
		bool orthographic = false;
		bool hasSecondView = false;

		// The rectangle (x, y, w, h) onto the whole clip square; z = −near maps to
		// depth 0 and z = −far to 1. With yDown, y grows downwards and the
		// rectangle's y is its top edge.
		static void Orthographic(ViewProjection& out, const fpRect& rect, const fpMatrix4& view, float nearZ,
			float farZ, bool yDown);

		// A perspective of the vertical field of view (radians) with depth 0 at
		// −near and 1 at −far. P[5] is negated after viewProjection was formed,
		// so projection comes out upside down while viewProjection does not.
		// The flags are the caller's to set.
		static void Perspective(ViewProjection& out, const fpMatrix4& view, float aspect, float verticalFov,
			float nearZ, float farZ);

		// A perspective with the aspect of the context's fill rectangle (0 when
		// its height is not positive) and, for a left or right eye, the camera
		// shifted by the eye separation with an asymmetric frustum.
		static void PerspectiveForView(ViewProjection& out, const DrawContext& context, const fpMatrix4& view,
			float verticalFov, float nearZ, float farZ, float eyeSeparation);

		// The same, from a horizontal field of view.
		static void PerspectiveHorizontalFov(ViewProjection& out, const DrawContext& context, const fpMatrix4& view,
			float horizontalFov, float nearZ, float farZ, float eyeSeparation);
	};
}
