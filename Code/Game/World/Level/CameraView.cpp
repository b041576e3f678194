/*
 * Builds the camera's matrices and maps points between the world and the output rectangle by way
 * of the viewport. UpdateTransform stores the view matrix, its inverse and the visible rectangle;
 * the mapping methods only read the stored matrices, so a changed field has no effect on them
 * until it runs again.
 */
#include "Game/World/Level/CameraView.h"

#include "Common/Graphics/TextLayoutValues.h"
#include "Common/Shared/MatrixTools.h"
#include "Game/Definitions/Constants.h"

#include <algorithm>

namespace vek
{
	namespace
	{
		fpMatrix4 Translation(float x, float y)
		{
			fpMatrix4 m = fpMatrix4::Identity();
			m.m[3][0] = x;
			m.m[3][1] = y;
			return m;
		}

		// Row vector times matrix, with the translation in row 3. The fourth coordinate is taken
		// as 1 and not divided by, so this suits only scale, rotation and translation.
		fpVector2 Through(const fpMatrix4& m, const fpVector2& p)
		{
			return {p.x * m.m[0][0] + p.y * m.m[1][0] + m.m[3][0], p.x * m.m[0][1] + p.y * m.m[1][1] + m.m[3][1]};
		}

		// Value in [fromStart, fromEnd] placed at the same fraction of
		// [toStart, toEnd]; a source span of zero lands on toStart.
		float Remap(float value, float fromStart, float fromEnd, float toStart, float toEnd)
		{
			const float fromSize = fromEnd - fromStart;
			if (fromSize == 0.0f)
				return toStart;
			return toStart + (value - fromStart) / fromSize * (toEnd - toStart);
		}
	}

	CameraView::CameraView()
	{
		const double degrees =
			Constants::Current ? Constants::Current->camera.fieldOfViewDegrees : Constants::Camera{}.fieldOfViewDegrees;
		// In double, then stored: the value the view has always started with.
		fieldOfView = static_cast<float>(degrees * 6.2831854820251465 / 360.0);
	}

	float CameraView::EffectiveZoom() const
	{
		const float sum = zoom + zoomOffset;
		// The floor keeps the scale away from zero, so the view matrix can be inverted.
		return sum > 0.05f ? sum : 0.05f;
	}

	void CameraView::UpdateTransform()
	{
		const float z = EffectiveZoom();
		fpMatrix4 scale = fpMatrix4::Identity();
		scale.m[0][0] = z;
		scale.m[1][1] = z;
		const fpVector2 centre = viewport.Center();

		fpMatrix4 view = Translation(offset.x - position.x, offset.y - position.y);
		// The right-hand matrix acts on a point first: move, scale, then centre. With zoom 2,
		// position 100, no offset and a viewport centre of 960, world x 110 lands at 980.
		view = MatrixTools::Multiply(scale, view);
		view = MatrixTools::Multiply(Translation(centre.x, centre.y), view);
		if (snapToPixel)
		{
			// Rounded before the inverse is taken, so that the inverse and the visible rectangle
			// match the snapped view.
			const fpVector2 snapped = SnapToPixel({view.m[3][0], view.m[3][1]});
			view.m[3][0] = snapped.x;
			view.m[3][1] = snapped.y;
		}
		viewMatrix = view;
		inverseViewMatrix = MatrixTools::Inverse(view);

		const fpVector2 topLeft = Through(inverseViewMatrix, {viewport.x, viewport.y});
		const fpVector2 bottomRight = Through(inverseViewMatrix, {viewport.Right(), viewport.Bottom()});
		visibleWorldRect = fpRect::FromPoints(topLeft, bottomRight);
	}

	fpVector2 CameraView::WorldToOutput(const fpVector2& point) const
	{
		const fpVector2 v = Through(viewMatrix, point);
		// Clamping needs a viewport whose width and height are not negative.
		const float x = std::clamp(v.x, viewport.x, viewport.Right());
		const float y = std::clamp(v.y, viewport.y, viewport.Bottom());
		return {Remap(x, viewport.x, viewport.Right(), outputRect.x, outputRect.Right()),
			Remap(y, viewport.y, viewport.Bottom(), outputRect.y, outputRect.Bottom())};
	}

	fpVector2 CameraView::OutputToWorld(const fpVector2& point) const
	{
		const float x = std::clamp(point.x, outputRect.x, outputRect.Right());
		const float y = std::clamp(point.y, outputRect.y, outputRect.Bottom());
		const fpVector2 v{Remap(x, outputRect.x, outputRect.Right(), viewport.x, viewport.Right()),
			Remap(y, outputRect.y, outputRect.Bottom(), viewport.y, viewport.Bottom())};
		return Through(inverseViewMatrix, v);
	}

	fpRect CameraView::OutputRectToWorld(const fpRect& rect) const
	{
		return fpRect::FromPoints(OutputToWorld({rect.x, rect.y}), OutputToWorld({rect.Right(), rect.Bottom()}));
	}
}
