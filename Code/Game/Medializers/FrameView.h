#pragma once

#include "Common/Shared/Rect.h"

namespace vek
{
	// The view of one drawn frame, as the visualizer interpolates it from the
	// camera: the visible world rectangle of the picture plane, the distance
	// from which its height spans the field of view, the half-angle tangents
	// and the per-depth widening factors. Something at depth d is seen inside
	// the rectangle widened by d × parallaxX on the left and right and by
	// d × parallaxY above and below. Nine floats in this order, handed on
	// whole.
	struct FrameView
	{
		float x = 0.0f;
		float y = 0.0f;
		float width = 0.0f;
		float height = 0.0f;
		float eyeDistance = 0.0f;
		float tanHalfFovX = 0.0f;
		float tanHalfFovY = 0.0f;
		float parallaxX = 0.0f;
		float parallaxY = 0.0f;
	};

	// What the per-frame steps of the presentation advance with.
	struct FrameValues
	{
		// Seconds of this frame, 0 while paused.
		float deltaTime = 0.0f;
		// Seconds of frame time since the visualizer was made.
		double totalTime = 0.0;
		// The frame view's rectangle and widening factors.
		fpRect view;
		float parallaxX = 0.0f;
		float parallaxY = 0.0f;
	};
}
