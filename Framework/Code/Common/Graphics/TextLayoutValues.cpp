/*
 * Defines the shared layout values and rounds coordinates to the grid.
 */
#include "Common/Graphics/TextLayoutValues.h"

#include "Common/Shared/MathTools.h"

namespace vek
{
	float UiScale = 1.0f;
	float TextScale = 1.0f;
	float PixelSnapSize = 0.0f;
	float RunningTime = 0.0f;

	float SnapValueToPixel(float value)
	{
		const float grid = PixelSnapSize;
		// With a grid of 0.5, 1.3 divides to 2.6, rounds to 3 and returns 1.5.
		return grid == 0.0f ? value : MathTools::Round(value / grid) * grid;
	}

	fpVector2 SnapToPixel(fpVector2 point) { return {SnapValueToPixel(point.x), SnapValueToPixel(point.y)}; }
}
