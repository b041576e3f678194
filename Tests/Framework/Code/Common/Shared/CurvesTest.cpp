/*
 * Checks the easing functions, keyed curves and colour gradients against values worked out by
 * hand. The easing table is also tested against itself by integrating each curve numerically and
 * comparing the result with its stated mean. Curves and gradients share a pattern: entries may be
 * added in any order, positions outside the range take the nearest end, and an empty object has a
 * fixed default.
 */
#include "Common/Shared/ColorGradient.h"
#include "Common/Shared/Curve.h"
#include "Common/Shared/MathTools.h"

#include <gtest/gtest.h>

namespace vek
{
	using namespace MathTools;

	TEST(Easing, CurvesInversesAndMeans)
	{
		// The inverse runs from 1 to 0 where the curve runs from 0 to 1, but it is not always one
		// minus the curve. Cubic and InvCubic are both 0.875 at the middle, and both have a mean
		// of 3/4.
		struct Case
		{
			InterpolationMethodEnum kind;
			float at0, atHalf, at1;
			InterpolationMethodEnum inverse;
			float mean;
		} cases[] = {
			{Linear, 0, 0.5f, 1, InvLinear, 1.0f / 2},
			{Quadratic, 0, 0.25f, 1, InvQuadratic, 1.0f / 3},
			{SmoothQuadratic, 0, 0.75f, 1, InvSmoothQuadratic, 2.0f / 3},
			{Cubic, 0, 0.875f, 1, InvCubic, 3.0f / 4},
			{SmoothStep, 0, 0.5f, 1, InvSmoothStep, 1.0f / 2},
			{InvLinear, 1, 0.5f, 0, Linear, 1.0f / 2},
			{InvQuadratic, 1, 0.75f, 0, Quadratic, 2.0f / 3},
			{InvSmoothQuadratic, 1, 0.25f, 0, SmoothQuadratic, 1.0f / 3},
			{InvCubic, 1, 0.875f, 0, Cubic, 3.0f / 4},
			{InvSmoothStep, 1, 0.5f, 0, SmoothStep, 1.0f / 2},
			{One, 1, 1, 1, Zero, 1},
			{Zero, 0, 0, 0, One, 0},
		};
		// Forces a new row whenever a method is added to the enum.
		ASSERT_EQ(std::size(cases), size_t(InterpolationMethodCount));
		for (const Case& c : cases)
		{
			SCOPED_TRACE(int(c.kind));
			EXPECT_FLOAT_EQ(Interpolate(c.kind, 0.0f), c.at0);
			EXPECT_FLOAT_EQ(Interpolate(c.kind, 0.5f), c.atHalf);
			EXPECT_FLOAT_EQ(Interpolate(c.kind, 1.0f), c.at1);
			EXPECT_EQ(InverseMethod(c.kind), c.inverse);
			EXPECT_FLOAT_EQ(MethodMean(c.kind), c.mean);

			// The mean is the integral of the curve (Simpson's rule is exact for
			// these cubics).
			const int steps = 64;
			double integral = 0.0;
			for (int i = 0; i <= steps; ++i)
			{
				const float t = float(i) / steps;
				// The weights run 1, 4, 2, 4, ..., 4, 1, which needs an even number of steps. The
				// sum is then divided by 3 * 64.
				const double weight = (i == 0 || i == steps) ? 1.0 : (i % 2 ? 4.0 : 2.0);
				integral += weight * Interpolate(c.kind, t);
			}
			integral /= 3.0 * steps;
			EXPECT_NEAR(integral, c.mean, 1e-5);
		}
	}

	TEST(Easing, ValuesOutsideTheTableFallBack)
	{
		// -1 and 12 lie just outside the valid range of 0 to 11.
		for (const int value : {-1, 12, 1000})
		{
			const auto kind = static_cast<InterpolationMethodEnum>(value);
			EXPECT_EQ(InverseMethod(kind), Zero) << value;
			EXPECT_EQ(MethodMean(kind), 0.0f) << value;
			EXPECT_EQ(Interpolate(kind, 0.5f), 0.0f) << value;
		}
		// Zero is also the proper inverse of One, so this result alone doesn't reveal an invalid
		// method.
		EXPECT_EQ(InverseMethod(One), Zero);
		// t is not clamped.
		EXPECT_FLOAT_EQ(Interpolate(Quadratic, 2.0f), 4.0f);
	}

	namespace
	{
		// Mode 0: a key without handles, so the four handle fields are left at zero.
		CurveKey Point(float x, float y)
		{
			return {0, x, y, 0, 0, 0, 0};
		}

		// Mode 1: a key with handles, given as absolute positions and not as offsets from the key.
		CurveKey Handles(float x, float y, float inX, float inY, float outX, float outY)
		{
			return {1, x, y, inX, inY, outX, outY};
		}
	}

	TEST(Curve, PlainPointsArePiecewiseLinearAndFlatOutside)
	{
		Curve curve;
		// A curve without keys evaluates to 0.
		EXPECT_EQ(curve.Evaluate(3.0f), 0.0f);
		curve.AddKey(Point(1, 10));
		EXPECT_EQ(curve.Evaluate(-5.0f), 10.0f);
		EXPECT_EQ(curve.Evaluate(5.0f), 10.0f);

		curve.AddKey(Point(3, 30));
		curve.AddKey(Point(2, 0)); // added out of order, kept sorted
		struct Case
		{
			// At 1.5 the value is halfway from 10 to 0, and at 2.25 a quarter of the way from 0 to
			// 30.
			float x, y;
		} cases[] = {{0, 10}, {1, 10}, {1.5f, 5}, {2, 0}, {2.25f, 7.5f}, {3, 30}, {4, 30}};
		for (const Case& c : cases)
			EXPECT_FLOAT_EQ(curve.Evaluate(c.x), c.y) << c.x;
	}

	TEST(Curve, HandlesMakeACubicBezierInX)
	{
		// Handles at thirds make x run linearly with the parameter, so y is
		// the Bezier polynomial 3s(1 − s) at s = x.
		Curve arch;
		arch.AddKey(Handles(0, 0, 0, 0, 1.0f / 3, 1));
		arch.AddKey(Handles(1, 0, 2.0f / 3, 1, 0, 0));
		for (const float x : {0.0f, 0.1f, 0.25f, 0.5f, 0.8f, 1.0f})
			EXPECT_NEAR(arch.Evaluate(x), 3 * x * (1 - x), 1e-3f) << x;

		// A symmetric S: its first halving lands on x exactly, which is the answer.
		Curve ease;
		ease.AddKey(Handles(0, 0, 0, 0, 0.5f, 0));
		ease.AddKey(Handles(1, 1, 0.5f, 1, 0, 0));
		EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
		EXPECT_LT(ease.Evaluate(0.2f), 0.2f);
		EXPECT_GT(ease.Evaluate(0.8f), 0.8f);

		// A plain point on one side uses itself as that control point.
		Curve mixed;
		mixed.AddKey(Point(0, 0));
		mixed.AddKey(Handles(1, 1, 2.0f / 3, 1, 0, 0));
		// Controls x 0, 0, 2/3, 1 and y 0, 0, 1, 1.
		const float s = 0.5f;
		// At s = 0.5 this gives x = 0.25 + 0.125 = 0.375 and y = 0.375 + 0.125 = 0.5.
		const float x = 3 * (1 - s) * s * s * (2.0f / 3) + s * s * s;
		const float y = 3 * (1 - s) * s * s + s * s * s;
		EXPECT_NEAR(mixed.Evaluate(x), y, 1e-3f);
	}

	TEST(Curve, KeyOfAnUnknownModeMakesItsSegmentsZero)
	{
		Curve curve;
		curve.AddKey(Point(0, 5));
		// Mode 2 is neither of the two known ones. Both segments touching this key become 0, while
		// the one from 2 to 3 still interpolates normally.
		curve.AddKey({2, 1, 10, 0, 0, 0, 0});
		curve.AddKey(Point(2, 20));
		curve.AddKey(Point(3, 40));
		EXPECT_EQ(curve.Evaluate(0.5f), 0.0f);
		EXPECT_EQ(curve.Evaluate(1.5f), 0.0f);
		EXPECT_FLOAT_EQ(curve.Evaluate(2.5f), 30.0f);
		// A position exactly on the first key takes that key's value, not the zero of the segment
		// after it.
		EXPECT_EQ(curve.Evaluate(0.0f), 5.0f);
	}

	TEST(ColorGradient, BlendsBetweenStopsInStepsOf255)
	{
		ColorGradient gradient;
		// Without stops the gradient is white.
		EXPECT_EQ(gradient.Evaluate(0.5f), Color32::White());
		gradient.AddStop(0.5f, {10, 20, 30, 40});
		EXPECT_EQ(gradient.Evaluate(0.0f), (Color32{10, 20, 30, 40}));
		EXPECT_EQ(gradient.Evaluate(1.0f), (Color32{10, 20, 30, 40}));

		gradient.stops.clear();
		gradient.AddStop(1.0f, {255, 0, 0, 255});
		gradient.AddStop(0.0f, {0, 0, 0, 255});
		gradient.AddStop(0.5f, {255, 255, 255, 255});
		// The way between two stops is cut down to a whole number k out of 255. Position 0.25 is
		// halfway from 0 to 0.5, and 127.5 becomes 127.
		struct Case
		{
			float position;
			Color32 expected;
		} cases[] = {
			{-1.0f, {0, 0, 0, 255}},
			{0.0f, {0, 0, 0, 255}},
			{0.25f, {127, 127, 127, 255}}, // k = 127: 255 × 127 / 255
			{0.5f, {255, 255, 255, 255}},  // exactly on the inner stop
			{0.75f, {255, 128, 128, 255}}, // k = 127: 255 × 128 / 255
			{1.0f, {255, 0, 0, 255}},
			{2.0f, {255, 0, 0, 255}},
		};
		for (const Case& c : cases)
			EXPECT_EQ(gradient.Evaluate(c.position), c.expected) << c.position;
	}

	TEST(ColorGradient, PremultiplyScalesByAlphaAndCanDropIt)
	{
		ColorGradient gradient;
		gradient.AddStop(0.0f, {200, 100, 50, 128});
		gradient.AddStop(1.0f, {255, 255, 255, 255});
		// Premultiply changes the stops in place, so the second variant needs its own copy taken
		// beforehand.
		ColorGradient additive = gradient;

		gradient.Premultiply(true);
		// Results are whole numbers: 200 * 128 / 255 is about 100.4 and is stored as 100.
		EXPECT_EQ(gradient.stops[0].color, (Color32{100, 50, 25, 128}));
		EXPECT_EQ(gradient.stops[1].color, Color32::White());

		// The colours are still scaled by the old alpha; only then is alpha set to 0.
		additive.Premultiply(false);
		EXPECT_EQ(additive.stops[0].color, (Color32{100, 50, 25, 0}));
		EXPECT_EQ(additive.stops[1].color, (Color32{255, 255, 255, 0}));
	}
}
