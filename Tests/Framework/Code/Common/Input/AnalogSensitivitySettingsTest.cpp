#include "Common/Input/AnalogSensitivitySettings.h"

#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		constexpr const char* HighMagnitude =
			"WARNING: Analog stick magnitude unusually high; check that your gamepad configuration is up to date";
		constexpr const char* DeadZoneCoversAll =
			"ERROR: Analog stick sensitivity is not sanely configured; dead zone covers entire range";

		TEST(AnalogSensitivitySettings, DeadZoneAndExponentShapeTheMagnitude)
		{
			struct Case
			{
				float deadZone;
				float exponent;
				float magnitude;
				float expected;
				const char* logged; // null: nothing is logged
			};
			const Case cases[] = {
				{0.25f, 0.0f, 0.25f, 0.0f, nullptr},	   // at the dead zone the curve starts at 0
				{0.25f, 0.0f, 0.2f, 0.0f, nullptr},		   // inside it
				{0.25f, 0.0f, 0.625f, 0.5f, nullptr},	   // linear above it
				{0.25f, 0.0f, 1.0f, 1.0f, nullptr},
				{0.25f, 0.0f, 1.5f, 1.0f, nullptr},		   // above 1 counts as full deflection, quietly
				{0.25f, 0.0f, 2.5f, 1.0f, HighMagnitude},  // above 2 also warns
				{0.25f, 1.0f, 0.625f, 0.25f, nullptr},	   // exponent 1 squares the curve
				{0.25f, 2.0f, 0.625f, 0.125f, nullptr},	   // exponent 2 cubes it
				{0.2f, -1.0f, 0.6f, 0.5f, nullptr},		   // a negative exponent is linear
				{0.0f, 0.0f, 0.37f, 0.37f, nullptr},	   // no dead zone, linear: unchanged
				{1.0f, 0.0f, 0.5f, 0.0f, DeadZoneCoversAll},
				{1.0f, 0.0f, 1.0f, 0.0f, DeadZoneCoversAll}, // even full deflection
				{1.5f, 0.0f, 3.0f, 0.0f, DeadZoneCoversAll}, // reported before the magnitude is looked at
			};
			for (const Case& c : cases)
			{
				test::LogCapture log;
				const AnalogSensitivitySettings settings{c.deadZone, c.exponent};
				const std::string what = ::testing::PrintToString(c.deadZone) + " / " +
					::testing::PrintToString(c.exponent) + " at " + ::testing::PrintToString(c.magnitude);
				EXPECT_NEAR(AnalogSensitivitySettings::Apply(settings, c.magnitude), c.expected, 1e-6f) << what;
				if (c.logged)
					EXPECT_EQ(log.Lines(), std::vector<std::string>{std::string(c.logged) + "\n"}) << what;
				else
					EXPECT_TRUE(log.Lines().empty()) << what << ": " << ::testing::PrintToString(log.Lines());
			}
		}
	}
}
