#pragma once

#include "Common/Shared/Matrix4.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>

namespace vek
{
	// The level's camera: zoom, position and offset, the transforms between
	// world and view, and the part of the world the view shows. The level
	// state holds one and the camera simulator keeps it current, calling
	// UpdateTransform after each change. Points are row vectors: a world point
	// p lands at (p + offset - position) x zoom + the viewport's centre.
	struct CameraView
	{
		// Reads the field of view from the game constants: their Camera
		// "FieldOfViewDegrees" (the record's default when no constants are
		// loaded).
		CameraView();

		// The zoom in effect: zoom + zoomOffset, never below 0.05 (the fields
		// keep their values).
		float EffectiveZoom() const;
		// Recomputes both matrices and the visible world rectangle from zoom,
		// position, offset, viewport and the snap flag. With the flag set the
		// translation is rounded to the text layout's pixel grid.
		void UpdateTransform();
		// The world point's place in the output rectangle, clamped to it. A
		// viewport of zero width or height maps onto the output's left or top
		// edge rather than dividing by zero.
		fpVector2 WorldToOutput(const fpVector2& point) const;
		// The reverse: the point clamped into the output rectangle, mapped onto
		// the viewport and through the inverse view (an output rectangle of
		// zero size maps onto the viewport's edge).
		fpVector2 OutputToWorld(const fpVector2& point) const;
		// Both corners through OutputToWorld, as a rectangle with x and y the
		// smaller coordinates.
		fpRect OutputRectToWorld(const fpRect& rect) const;

		float zoom = 1.0f;
		// Added to zoom; the sum is the zoom in effect.
		float zoomOffset = 0.0f;
		// Radians.
		float fieldOfView = 0.0f;
		// The world point at the centre of the view.
		fpVector2 position{0.0f, 0.0f};
		// The camera simulator's; 0 at the start.
		float extra[2] = {0.0f, 0.0f};
		// Added to every world point before zooming.
		fpVector2 offset{0.0f, 0.0f};
		// Computed by the camera before their first use.
		fpMatrix4 viewMatrix;
		fpMatrix4 inverseViewMatrix;
		// The pixel area of the view.
		fpRect viewport{};
		// The area view points are mapped onto for placing interface elements.
		fpRect outputRect{};
		// The part of the level the camera shows, in world units (x and y the
		// minimum corner); recomputed by the camera every update and read by
		// the presentation and several simulations.
		fpRect visibleWorldRect{};
		// When set, the view's translation is rounded to whole pixels.
		uint8_t snapToPixel = 0;
		// The camera simulator's; 0 and 1.0 at the start.
		uint8_t extraFlag = 0;
		float extraScale = 1.0f;
	};
}
