#pragma once

#include <string_view>

namespace vek
{
	// The float setting of that name, or 0 when no settings handler exists (as
	// for an undeclared setting).
	float ReadInputSetting(std::string_view name);

	constexpr std::string_view VirtualButtonSensitivitySetting = "Input.VirtualButtonSensitivity";
	constexpr std::string_view VirtualButtonSensitivityHardSetting = "Input.VirtualButtonSensitivityHard";
	constexpr std::string_view RumbleFactorSetting = "Input.RumbleFactor";
}
