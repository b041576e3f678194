/*
 * Checks the lookups that turn button, axis and flavor names into codes and back, and the mappings
 * from an axis to its virtual button and to the axis that holds its sensitivity. Button and axis
 * names match in any case, while flavor names and the gamepad name check are exact. An unknown
 * name gives the "none" value of its enum; for flavors it also logs a warning.
 */
#include "Common/Input/AxisEnum.h"
#include "Common/Input/ButtonEnum.h"
#include "Common/Input/InputFlavor.h"

#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

namespace vek
{
	namespace
	{
		TEST(InputNames, ButtonAndAxisNamesMatchInAnyCaseAndSpellBackAsListed)
		{
			struct Case
			{
				const char* name;
				ButtonEnum button;
			};
			const Case buttons[] = {
				{"Key.Up", Key_Up}, // 0 is a real button, only 134 means none
				{"key.a", Key_A},
				{"KEY.A", Key_A},
				{"Key.Space", Key_Space},
				{"Mouse.Left", Mouse_Left},
				{"gamepad.a", Gamepad_A},
				{"Gamepad.LeftStickUp", Gamepad_LeftStickUp},
				{"Gamepad.RightTrigger", Gamepad_RightTrigger},
				{"dummy.mousedrag", Dummy_MouseDrag},
				{"Key.Nope", Button_None},
				{"Key.A ", Button_None}, // no trimming here: the controls file trims
				{"", Button_None},
			};
			for (const Case& c : buttons)
				EXPECT_EQ(ButtonFromName(c.name), c.button) << c.name;
			// Pins the numbers themselves. A value inserted in the middle of the enum together
			// with its name would still pass the round trip below, but not these lines.
			EXPECT_EQ(int(Key_A), 4);
			EXPECT_EQ(int(Key_Space), 45);
			EXPECT_EQ(int(Mouse_Left), 101);
			EXPECT_EQ(int(Gamepad_A), 106);
			EXPECT_EQ(int(Gamepad_LeftStickUp), 121);
			EXPECT_EQ(int(Gamepad_RightTrigger), 130);
			EXPECT_EQ(int(Dummy_MouseDrag), 133);

			// Holds only if each code below Button_Count has a name and no two share one; of two
			// codes with the same name, one would come back as the other.
			for (int32_t code = 0; code < Button_Count; ++code)
				EXPECT_EQ(ButtonFromName(ButtonName(ButtonEnum(code))), code) << code;
			EXPECT_EQ(ButtonName(Gamepad_A), "Gamepad.A");
			EXPECT_EQ(ButtonName(Button_None), "");
			// A code outside the table gives an empty name, the same answer as Button_None.
			EXPECT_EQ(ButtonName(ButtonEnum(-1)), "");

			EXPECT_EQ(AxisFromName("MOUSE.WHEEL"), Mouse_Wheel);
			EXPECT_EQ(AxisFromName("gamepad.analogueleftx"), Gamepad_AnalogueLeftX);
			EXPECT_EQ(AxisFromName("Gamepad.TriggerRight"), Gamepad_TriggerRight);
			// A valid button name is still no axis name; the two sets are looked up apart.
			EXPECT_EQ(AxisFromName("Gamepad.A"), Axis_None);
			for (int32_t code = 0; code < Axis_Count; ++code)
				EXPECT_EQ(AxisFromName(AxisName(AxisEnum(code))), code) << code;
			EXPECT_EQ(AxisName(Axis_None), "");
		}

		TEST(InputNames, OnlyGamepadNamesWrittenExactlyBelongToTheGamepad)
		{
			EXPECT_TRUE(IsGamepadButtonName("Gamepad.A"));
			EXPECT_TRUE(IsGamepadButtonName("Gamepad.LeftStickUp"));
			EXPECT_FALSE(IsGamepadButtonName("gamepad.A"));
			// The family name alone is not enough without the dot and a button after it.
			EXPECT_FALSE(IsGamepadButtonName("Gamepad"));
			EXPECT_FALSE(IsGamepadButtonName("Key.A"));
			EXPECT_FALSE(IsGamepadButtonName("Mouse.Left"));
			EXPECT_FALSE(IsGamepadButtonName("Dummy.MousePan"));
		}

		TEST(InputNames, AxisValuesPushTheirVirtualButtons)
		{
			struct Case
			{
				AxisEnum axis;
				float value;
				ButtonEnum button;
			};
			// The sign picks the side: negative is left or up, since y grows downwards, and 0
			// counts as positive, so X at 0 gives LeftStickRight. A trigger has a single button,
			// which even -0.5 gives, and the mouse axes have none.
			const Case cases[] = {
				{Gamepad_AnalogueLeftX, -0.5f, Gamepad_LeftStickLeft},
				{Gamepad_AnalogueLeftX, 0.0f, Gamepad_LeftStickRight},
				{Gamepad_AnalogueLeftY, -0.5f, Gamepad_LeftStickUp},
				{Gamepad_AnalogueLeftY, 0.5f, Gamepad_LeftStickDown},
				{Gamepad_AnalogueRightX, -0.5f, Gamepad_RightStickLeft},
				{Gamepad_AnalogueRightX, 0.5f, Gamepad_RightStickRight},
				{Gamepad_AnalogueRightY, -0.5f, Gamepad_RightStickUp},
				{Gamepad_AnalogueRightY, 0.5f, Gamepad_RightStickDown},
				{Gamepad_TriggerLeft, -0.5f, Gamepad_LeftTrigger},
				{Gamepad_TriggerRight, 0.5f, Gamepad_RightTrigger},
				{Mouse_X, 0.5f, Button_None},
				{Mouse_Wheel, -1.0f, Button_None},
			};
			for (const Case& c : cases)
				EXPECT_EQ(VirtualButtonForAxis(c.axis, c.value), c.button) << AxisName(c.axis) << " " << c.value;
			// Both axes of a stick share the entry of its X axis, so one dead zone covers the
			// stick. A trigger stands for itself.
			EXPECT_EQ(SensitivityAxis(Gamepad_AnalogueLeftY), Gamepad_AnalogueLeftX);
			EXPECT_EQ(SensitivityAxis(Gamepad_AnalogueRightY), Gamepad_AnalogueRightX);
			EXPECT_EQ(SensitivityAxis(Gamepad_TriggerLeft), Gamepad_TriggerLeft);
		}

		TEST(InputNames, FlavorNamesAreExactAndOnlyPadsAreGamepadFlavors)
		{
			test::LogCapture log;
			EXPECT_EQ(ParseInputFlavor("gamepad_xbox"), InputFlavor_GamepadXbox);
			EXPECT_EQ(ParseInputFlavor("touchscreen"), InputFlavor_Touchscreen);
			EXPECT_EQ(ParseInputFlavor("mouse_and_keyboard"), InputFlavor_MouseAndKeyboard);
			// Checked before the bad name is parsed, so the warning compared below can only come
			// from that one.
			EXPECT_TRUE(log.Lines().empty());
			EXPECT_EQ(ParseInputFlavor("Gamepad_xbox"), InputFlavor_None);
			EXPECT_EQ(log.Lines(), std::vector<std::string>{"WARNING: Invalid InputFlavor: Gamepad_xbox\n"});

			for (int32_t value = InputFlavor_None; value <= InputFlavor_Touchscreen; ++value)
			{
				const InputFlavor flavor = InputFlavor(value);
				// The pads form one unbroken block of codes, 2 to 9; a pad flavor given a code
				// outside it fails here.
				EXPECT_EQ(IsGamepadFlavor(flavor), value >= 2 && value <= 9) << value;
				if (value != InputFlavor_None)
				{
					EXPECT_EQ(ParseInputFlavor(InputFlavorName(flavor)), flavor) << value;
				}
			}
		}
	}
}
