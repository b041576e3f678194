#pragma once

#include "Common/Shared/Matrix4.h"
#include "Common/Shared/Rect.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/CutsceneDefinition.h"

#include <vector>

namespace vek
{
	// The shape of the movie's frame on a view, apart from any drawing so that
	// it can be checked on its own.
	namespace CutsceneLayout
	{
		// The movie's own aspect, 16:9.
		constexpr float MovieAspect = 1.7777778f;

		// What of a view the cutscene's picture depends on.
		struct View
		{
			fpRect rect;
			// The view's reference size.
			fpVector2 reference;
			// Fit modes 0 and 4 never show bars.
			bool letterboxCapable = false;
		};

		struct Camera
		{
			// The width of the view in sprite units, one unit in front of the eye.
			float scale = 0.0f;
			// Bars above and below keep a full-width 16:9 frame.
			bool forced = false;
		};

		// A narrower-than-16:9 letterbox view is forced while a force-aspect
		// sprite shows; a wider one never is.
		Camera ChooseCamera(const View& view, bool forceAspectActive);

		// The cutscene camera's horizontal field of view, 2·atan(0.5): one unit
		// in front of the eye it spans one unit across.
		constexpr float CameraFieldOfView = 0.92729521f;
		constexpr float CameraNear = 0.5f;
		constexpr float CameraFar = 150.0f;

		// The camera's view matrix: sprite x and y over the scale, moved by the
		// shake and one unit back, then turned half round the x axis, which
		// flips y and puts the sprite plane at z = −1 in front of the eye. A
		// layer pushed back by its depth lies further off, so it comes out
		// smaller and moves less.
		fpMatrix4 CameraView(float scale, fpVector2 shake);

		// The shake's offset in camera units: the noise at the phase and at
		// minus the phase, times the amplitude over the reference size.
		fpVector2 ShakeOffset(float phase, float amplitude, fpVector2 reference);

		// The subtitle text's box in the safe part of the view (each side in by
		// half the safe-area scale): as wide as that part, at most five lines
		// high, its bottom 20 units above the safe part's.
		fpRect SubtitleBox(const fpRect& view, float safeAreaScale, float lineHeight);

		// The black strips left, right, above and below the 16:9 frame, each
		// only when not empty; none for a view that cannot letterbox.
		std::vector<fpRect> Bars(const View& view, bool forced);

		// The source (texture units) and destination (view units) rectangles
		// of the background for the scale mode. False when there is nothing to
		// draw: a "Fit" over a region without height has no shape to keep.
		bool BackgroundRects(BackgroundScaleMode mode, const fpRect& region, const fpRect& view,
			const fpVector2& offset, fpRect& source, fpRect& destination);
	}
}
