#pragma once

namespace vek
{
	// The response of one stick or trigger: magnitudes below the dead zone count
	// as no input, and the rest of the range is stretched to 0..1 and bent by
	// the exponent. Controls files set it per axis; the input handler applies it
	// to every analogue value.
	struct AnalogSensitivitySettings
	{
		// Must be below 1.
		float deadZone = 0.0f;
		// Above 0 the curve is raised to the power exponent + 1; 0 or below it is
		// linear.
		float exponent = 0.0f;

		// The shaped magnitude, 0 to 1, of a magnitude that is never negative
		// (callers pass the length and restore the direction themselves).
		// Magnitudes above 1 count as full deflection; above 2 they also warn of
		// an outdated controller configuration. A dead zone of 1 or more turns
		// the axis off and is reported on every call.
		static float Apply(const AnalogSensitivitySettings& settings, float magnitude);
	};
}
