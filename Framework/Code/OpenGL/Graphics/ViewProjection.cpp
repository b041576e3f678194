/*
 * Fills the projection, view and combined matrices for flat and perspective drawing, with depth
 * running from 0 at the near plane to 1 at the far plane. PerspectiveHorizontalFov only converts
 * its angle and then relies on PerspectiveForView, which adds the stereo offsets. The combined
 * matrix is formed after those offsets, so it contains them.
 */
#include "OpenGL/Graphics/ViewProjection.h"

#include "Common/Graphics/DrawContext.h"
#include "Common/Shared/MatrixTools.h"

#include <cmath>

namespace vek
{
	using MatrixTools::At;

	namespace
	{
		// Stereo: how far one eye's camera moves and how much its frustum leans,
		// per unit of eye separation.
		constexpr float EyeShift = 0.06523f;
		constexpr float FrustumShift = 0.130469f;

		fpMatrix4 PerspectiveMatrix(float aspect, float verticalFov, float nearZ, float farZ)
		{
			const float c = 1.0f / std::tan(verticalFov / 2.0f);
			fpMatrix4 p;
			At(p, 0) = c / aspect;
			At(p, 5) = c;
			// With near 1 and far 101, elements 10 and 14 are both -1.01: z = -1 gives 0, and z =
			// -101 gives 101, which w = 101 divides to 1.
			At(p, 10) = farZ / (nearZ - farZ);
			At(p, 11) = -1.0f;
			At(p, 14) = nearZ * farZ / (nearZ - farZ);
			return p;
		}

		float FillAspect(const DrawContext& context)
		{
			const fpRect fill = context.GetViewport().fillRect;
			return fill.height > 0.0f ? fill.width / fill.height : 0.0f;
		}
	}

	void ViewProjection::Orthographic(ViewProjection& out, const fpRect& rect, const fpMatrix4& view, float nearZ,
		float farZ, bool yDown)
	{
		const float w = rect.width;
		const float h = rect.height;
		fpMatrix4 p;
		At(p, 0) = 2.0f / w;
		// For x = 10 and width 200 this is -1.1, so 10 lands on -1 and 210 on 1.
		At(p, 12) = -(2.0f * rect.x + w) / w;
		At(p, 10) = 1.0f / (nearZ - farZ);
		At(p, 14) = nearZ / (nearZ - farZ);
		At(p, 15) = 1.0f;
		if (yDown)
		{
			At(p, 5) = -2.0f / h;
			At(p, 13) = (2.0f * rect.y + h) / h;
		}
		else
		{
			At(p, 5) = 2.0f / h;
			At(p, 13) = -(2.0f * rect.y + h) / h;
		}
		out.projection = p;
		out.view = view;
		out.viewProjection = MatrixTools::Multiply(p, view);
		out.orthographic = true;
		out.hasSecondView = false;
	}

	void ViewProjection::Perspective(ViewProjection& out, const fpMatrix4& view, float aspect, float verticalFov,
		float nearZ, float farZ)
	{
		out.projection = PerspectiveMatrix(aspect, verticalFov, nearZ, farZ);
		out.view = view;
		out.viewProjection = MatrixTools::Multiply(out.projection, view);
		At(out.projection, 5) = -At(out.projection, 5);
	}

	void ViewProjection::PerspectiveForView(ViewProjection& out, const DrawContext& context, const fpMatrix4& view,
		float verticalFov, float nearZ, float farZ, float eyeSeparation)
	{
		fpMatrix4 p = PerspectiveMatrix(FillAspect(context), verticalFov, nearZ, farZ);
		fpMatrix4 v = view;
		const float eyeSign = context.eye == DrawContext::LeftEye ? 1.0f
			: context.eye == DrawContext::RightEye                  ? -1.0f
																	: 0.0f;
		// Both offsets vanish for an eye that is neither left nor right. Element 8 is multiplied
		// by z and then divided by w = -z, so it shifts the picture equally at every depth.
		At(v, 12) += eyeSign * EyeShift * eyeSeparation;
		At(p, 8) += eyeSign * FrustumShift * eyeSeparation;

		out.projection = p;
		out.view = v;
		out.hasSecondView = false;
		out.viewProjection = MatrixTools::Multiply(p, v);
		out.orthographic = false;
	}

	void ViewProjection::PerspectiveHorizontalFov(ViewProjection& out, const DrawContext& context,
		const fpMatrix4& view, float horizontalFov, float nearZ, float farZ, float eyeSeparation)
	{
		const float aspect = FillAspect(context);
		// The tangents of the half angles scale with the aspect, not the angles: 90 degrees at
		// 16:9 gives about 58.7.
		const float verticalFov = 2.0f * std::atan(std::tan(horizontalFov / 2.0f) / aspect);
		out.orthographic = false;
		out.hasSecondView = false;
		PerspectiveForView(out, context, view, verticalFov, nearZ, farZ, eyeSeparation);
	}
}
