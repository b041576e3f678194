#pragma once

#include "Common/Input/ButtonEnum.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vek
{
	// The analogue inputs, one value each per update. Sticks run from -1 to 1
	// (negative to the left and upwards), triggers from 0 to 1; the mouse axes
	// are the pointer in the input viewport's logical coordinates, hover (1 on
	// every poll) and the wheel movement of this update.
	enum AxisEnum : int32_t
	{
		Mouse_X = 0,
		Mouse_Y = 1,
		Mouse_Hover = 2,
		Mouse_Wheel = 3,
		Gamepad_AnalogueLeftX = 4,
		Gamepad_AnalogueLeftY = 5,
		Gamepad_AnalogueRightX = 6,
		Gamepad_AnalogueRightY = 7,
		Gamepad_TriggerLeft = 8,
		Gamepad_TriggerRight = 9,

		Axis_Count = 10,
		Axis_None = 10,
	};

	// The code of a name in any letter case, Axis_None when it names no axis.
	AxisEnum AxisFromName(std::string_view name);
	// The name as the list spells it, "" for a value outside the list.
	std::string AxisName(AxisEnum axis);

	// A stick keeps one dead zone for both its axes, stored under its x axis:
	// the y axes map to their x axis, every other axis to itself.
	AxisEnum SensitivityAxis(AxisEnum axis);

	// The virtual button that a value of a stick or trigger axis pushes: the
	// stick direction by the value's sign, the trigger's own button whatever the
	// sign; Button_None for the mouse axes.
	ButtonEnum VirtualButtonForAxis(AxisEnum axis, float value);
}
