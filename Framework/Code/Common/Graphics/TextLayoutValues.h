#pragma once

#include "Common/Shared/Vector2.h"

namespace vek
{
	// The process-wide values that fonts, text layout and text drawing read.
	// Set at start-up (or by the system update for RunningTime) and otherwise
	// only read, on the main thread.

	// The user-interface scale and the text scale: every displayed glyph size is
	// its page size times both, and fonts apply them to their metrics when they
	// load. 1 unless a platform asks for other sizes; set before any font loads.
	extern float UiScale;
	extern float TextScale;

	// The grid that drawing positions snap to; 0 (the start value) switches
	// snapping off.
	extern float PixelSnapSize;

	// Seconds the system update has run, 0 at start: the clock of shaking and
	// waving text.
	extern float RunningTime;

	// The value on the PixelSnapSize grid, halves away from zero; unchanged
	// while the grid is 0.
	float SnapValueToPixel(float value);
	// SnapValueToPixel of both coordinates.
	fpVector2 SnapToPixel(fpVector2 point);
}
