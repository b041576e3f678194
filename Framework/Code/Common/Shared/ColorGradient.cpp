/*
 * Builds, samples and premultiplies a colour gradient. Evaluate finds its two stops by binary
 * search, so the list must stay sorted by position, as AddStop leaves it.
 */
#include "Common/Shared/ColorGradient.h"

#include <algorithm>

namespace vek
{
	void ColorGradient::AddStop(float position, const Color32& color)
	{
		// Stops at an equal position make a hard edge: Evaluate gives the first one's colour
		// exactly there and blends from the last one just above.
		const auto at = std::upper_bound(stops.begin(), stops.end(), position,
			[](float p, const ColorStop& s) { return p < s.position; });
		stops.insert(at, ColorStop{position, color});
	}

	Color32 ColorGradient::Evaluate(float position) const
	{
		if (stops.empty())
			return Color32::White();
		if (stops.size() == 1 || position <= stops.front().position)
			return stops.front().color;
		if (position > stops.back().position)
			return stops.back().color;

		// The first stop not before position, kept in [1, size − 1] so that NaN
		// or stops out of order still name two real stops.
		const size_t lo = static_cast<size_t>(
			std::ranges::lower_bound(stops, position, {}, &ColorStop::position) - stops.begin());
		const size_t i = std::clamp<size_t>(lo, 1, stops.size() - 1);
		const ColorStop& s0 = stops[i - 1];
		const ColorStop& s1 = stops[i];

		const float span = s1.position - s0.position;
		const float fraction = span != 0.0f ? (position - s0.position) / span : 0.0f;
		const float scaled = fraction * 255.0f;
		// Written so that NaN gives 0.
		const int k = !(scaled > 0.0f) ? 0 : scaled >= 255.0f ? 255 : static_cast<int>(scaled);
		// The weights add up to 255, so no channel can overflow: 100 and 200 with k 63 give 31800
		// / 255, cut to 124.
		const auto blend = [k](uint8_t c0, uint8_t c1) {
			return static_cast<uint8_t>((c0 * (255 - k) + c1 * k) / 255);
		};
		return {blend(s0.color.r, s1.color.r), blend(s0.color.g, s1.color.g), blend(s0.color.b, s1.color.b),
			blend(s0.color.a, s1.color.a)};
	}

	void ColorGradient::Premultiply(bool keepAlpha)
	{
		for (ColorStop& stop : stops)
		{
			Color32& c = stop.color;
			// Uses the old alpha, so it must come before alpha is cleared: 200 at alpha 128
			// becomes 100.
			c.r = static_cast<uint8_t>(c.r * c.a / 255);
			c.g = static_cast<uint8_t>(c.g * c.a / 255);
			c.b = static_cast<uint8_t>(c.b * c.a / 255);
			if (!keepAlpha)
				c.a = 0;
		}
	}
}
