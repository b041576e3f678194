#pragma once

#include "Common/Shared/Color.h"

#include <vector>

namespace vek
{
	struct ColorStop
	{
		float position = 0.0f;
		Color32 color;
	};

	// Colours at positions, blended in integer steps of 1/255 between stops.
	class ColorGradient
	{
	public:
		// Ordered by position; AddStop keeps the order.
		std::vector<ColorStop> stops;

		// Inserts after any stops at the same position.
		void AddStop(float position, const Color32& color);
		// White when empty; the first colour at or before the first stop, the last
		// after the last; otherwise the two stops around position blended.
		Color32 Evaluate(float position) const;
		// r, g and b of every stop become channel × a / 255; alpha is kept when
		// keepAlpha is set and becomes 0 otherwise (the stop then draws additively).
		void Premultiply(bool keepAlpha);
	};
}
