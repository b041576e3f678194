/*
 * Rounds and converts floats, and evaluates a fixed set of easing curves. Interpolate,
 * InverseMethod and MethodMean each switch over the same enumeration, so a new curve needs a case
 * in all three, and its mean must match its formula. Nothing here keeps state.
 */
#include "Common/Shared/MathTools.h"

#include <algorithm>
#include <cmath>

namespace vek::MathTools
{
	float Round(float x)
	{
		if (x > 0.0f)
			return std::floor(x + 0.5f);
		return std::ceil(x - 0.5f);
	}

	int32_t TruncateToInt(float x)
	{
		// Only NaN differs from itself. It must be caught first, since clamping would not bring it
		// into range and the cast would be undefined.
		if (!(x == x))
			return 0;
		// 2147483520 is the largest float below 2^31.
		return static_cast<int32_t>(std::clamp(x, -2147483648.0f, 2147483520.0f));
	}

	float Interpolate(InterpolationMethodEnum kind, float t)
	{
		switch (kind)
		{
		case Linear:
			return t;
		case Quadratic:
			return t * t;
		case SmoothQuadratic:
			return 1.0f - (t - 1.0f) * (t - 1.0f);
		case Cubic:
			return (t - 1.0f) * (t - 1.0f) * (t - 1.0f) + 1.0f;
		case SmoothStep:
			return 3.0f * t * t - 2.0f * t * t * t;
		case InvLinear:
			return 1.0f - t;
		case InvQuadratic:
			return 1.0f - t * t;
		case InvSmoothQuadratic:
			return (t - 1.0f) * (t - 1.0f);
		// Cubic run backwards, Cubic(1 - t), where the other Inv curves are one minus their
		// partner: at t = 0.5 both cubics give 0.875.
		case InvCubic:
			return 1.0f - t * t * t;
		case InvSmoothStep:
			return 1.0f - 3.0f * t * t + 2.0f * t * t * t;
		case One:
			return 1.0f;
		case Zero:
			return 0.0f;
		}
		return 0.0f;
	}

	InterpolationMethodEnum InverseMethod(InterpolationMethodEnum kind)
	{
		switch (kind)
		{
		case Linear:
			return InvLinear;
		case Quadratic:
			return InvQuadratic;
		case SmoothQuadratic:
			return InvSmoothQuadratic;
		case Cubic:
			return InvCubic;
		case SmoothStep:
			return InvSmoothStep;
		case InvLinear:
			return Linear;
		case InvQuadratic:
			return Quadratic;
		case InvSmoothQuadratic:
			return SmoothQuadratic;
		case InvCubic:
			return Cubic;
		case InvSmoothStep:
			return SmoothStep;
		case Zero:
			return One;
		// Shares the final return with values outside the enumeration.
		case One:
			break;
		}
		return Zero;
	}

	float MethodMean(InterpolationMethodEnum kind)
	{
		switch (kind)
		{
		case Linear:
		case SmoothStep:
		case InvLinear:
		case InvSmoothStep:
			return 0.5f;
		case Quadratic:
		case InvSmoothQuadratic:
			return 1.0f / 3.0f;
		case SmoothQuadratic:
		case InvQuadratic:
			return 2.0f / 3.0f;
		// -1/4 + 1 and 1 - 1/4: mirrored in time, the two cover the same area.
		case Cubic:
		case InvCubic:
			return 0.75f;
		case One:
			return 1.0f;
		case Zero:
			break;
		}
		return 0.0f;
	}
}
