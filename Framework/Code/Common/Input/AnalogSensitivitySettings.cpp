/*
 * Shapes an analogue magnitude by capping it at 1, cutting off the dead zone, stretching the
 * remainder and bending it.
 */
#include "Common/Input/AnalogSensitivitySettings.h"

#include "Common/Shared/Log.h"

#include <cmath>

namespace vek
{
	float AnalogSensitivitySettings::Apply(const AnalogSensitivitySettings& settings, float magnitude)
	{
		if (settings.deadZone >= 1.0f)
		{
			VEK_LOG_ERROR("Analog stick sensitivity is not sanely configured; dead zone covers entire range");
			return 0.0f;
		}
		if (magnitude > 2.0f)
			VEK_LOG_WARNING("Analog stick magnitude unusually high; check that your gamepad configuration is up to date");
		const float clamped = magnitude > 1.0f ? 1.0f : magnitude;
		if (settings.deadZone > clamped)
			return 0.0f;
		// Dead zone 0.2 and magnitude 0.6 give 0.4 / 0.8 = 0.5, which an exponent of 1 squares to
		// 0.25.
		const float base = static_cast<float>((double(clamped) - double(settings.deadZone)) /
			(1.0 - double(settings.deadZone)));
		if (settings.exponent > 0.0f)
			return std::pow(base, settings.exponent + 1.0f);
		return base;
	}
}
