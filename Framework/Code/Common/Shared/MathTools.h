#pragma once

#include <cstdint>

namespace vek::MathTools
{
	// Halves round away from zero: floor(x + 0.5) for x > 0, else ceil(x − 0.5)
	// (so 0 gives −0).
	float Round(float x);
	// x truncated towards zero, saturated at the int32 range; NaN gives 0.
	// For floats read from data, whose plain conversion past the range is
	// undefined.
	int32_t TruncateToInt(float x);

	// The easing curves. Definition files and enumeration tables name them by
	// the enumerator's name; archives store the value, which must lie in 0 to 11.
	// Each curve's partner (InverseMethod) runs the other way between 0 and 1.
	enum InterpolationMethodEnum : int32_t
	{
		Linear = 0,             // t
		Quadratic = 1,          // t²
		SmoothQuadratic = 2,    // 1 − (t − 1)²
		Cubic = 3,              // (t − 1)³ + 1
		SmoothStep = 4,         // 3t² − 2t³
		InvLinear = 5,          // 1 − t
		InvQuadratic = 6,       // 1 − t²
		InvSmoothQuadratic = 7, // (t − 1)²
		InvCubic = 8,           // 1 − t³
		InvSmoothStep = 9,      // 1 − 3t² + 2t³
		One = 10,               // 1
		Zero = 11,              // 0
	};

	inline constexpr int32_t InterpolationMethodCount = 12;

	// The curve of kind at t; t is not clamped. Callers validate the kind when
	// they read it; any other value gives 0 here.
	float Interpolate(InterpolationMethodEnum kind, float t);
	// The partner curve (Linear and InvLinear and so on, One and Zero); any
	// value other than 0 to 9 and 11 gives Zero.
	InterpolationMethodEnum InverseMethod(InterpolationMethodEnum kind);
	// The integral of the curve over [0, 1]; any other value gives 0. Dividing an
	// amount by it spreads the amount over a duration along the curve.
	float MethodMean(InterpolationMethodEnum kind);
}
