#pragma once

#include "Common/Shared/Matrix4.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>

namespace vek
{
	// The level's camera: zoom, position and offset, the transforms between
	// world and view, and the part of the world the view shows. The level
	// state holds one and the camera simulator keeps it current; so far it
	// holds the values and their starting state, and the transform code comes
	// with the camera.
	struct CameraView
	{
		// Reads the field of view from the game constants: their Camera
		// "FieldOfViewDegrees" (the record's default when no constants are
		// loaded).
		CameraView();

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
