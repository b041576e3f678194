/*
 * Translates between axis names and codes through one shared table, and maps an axis to the one
 * that holds its sensitivity or to the virtual button it pushes. A name's position in the array is
 * its enum value.
 */
#include "Common/Input/AxisEnum.h"

#include "Common/Input/InputNameTable.h"

#include <iterator>

namespace vek
{
	namespace
	{
		constexpr const char* AxisNames[] = {"Mouse.X", "Mouse.Y", "Mouse.Hover", "Mouse.Wheel",
			"Gamepad.AnalogueLeftX", "Gamepad.AnalogueLeftY", "Gamepad.AnalogueRightX", "Gamepad.AnalogueRightY",
			"Gamepad.TriggerLeft", "Gamepad.TriggerRight"};
		// Catches a wrong number of names but not two in swapped places.
		static_assert(std::size(AxisNames) == Axis_Count);

		const InputNameTable& Table()
		{
			static const InputNameTable table(AxisNames, std::size(AxisNames));
			return table;
		}
	}

	AxisEnum AxisFromName(std::string_view name)
	{
		// Axis_None equals Axis_Count, one past the last name, so a failed lookup never looks like
		// an axis.
		return static_cast<AxisEnum>(Table().Find(name, Axis_None));
	}

	std::string AxisName(AxisEnum axis)
	{
		return Table().Name(axis);
	}

	AxisEnum SensitivityAxis(AxisEnum axis)
	{
		switch (axis)
		{
		case Gamepad_AnalogueLeftY:
			return Gamepad_AnalogueLeftX;
		case Gamepad_AnalogueRightY:
			return Gamepad_AnalogueRightX;
		default:
			return axis;
		}
	}

	ButtonEnum VirtualButtonForAxis(AxisEnum axis, float value)
	{
		// Zero counts as positive: a centred stick still yields the right or down button.
		const bool negative = value < 0.0f;
		switch (axis)
		{
		case Gamepad_AnalogueLeftX:
			return negative ? Gamepad_LeftStickLeft : Gamepad_LeftStickRight;
		case Gamepad_AnalogueLeftY:
			return negative ? Gamepad_LeftStickUp : Gamepad_LeftStickDown;
		case Gamepad_AnalogueRightX:
			return negative ? Gamepad_RightStickLeft : Gamepad_RightStickRight;
		case Gamepad_AnalogueRightY:
			return negative ? Gamepad_RightStickUp : Gamepad_RightStickDown;
		case Gamepad_TriggerLeft:
			return Gamepad_LeftTrigger;
		case Gamepad_TriggerRight:
			return Gamepad_RightTrigger;
		default:
			return Button_None;
		}
	}
}
