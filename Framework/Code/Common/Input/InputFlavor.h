#pragma once

#include <cstdint>
#include <string>

namespace vek
{
	// The family of device the player is using. The input handler keeps the
	// flavor of the latest input, marks the actions bound on that family and
	// rumbles only while a gamepad flavor is current. Which gamepad flavor a
	// controller has is the platform layer's choice.
	enum InputFlavor : int32_t
	{
		InputFlavor_None = 0, // what an unknown name reads as; no device reports it
		InputFlavor_MouseAndKeyboard = 1,
		InputFlavor_GamepadGeneric = 2,
		InputFlavor_GamepadNds = 3,
		InputFlavor_GamepadWii = 4,
		InputFlavor_GamepadNxJoycon = 5,
		InputFlavor_GamepadSnes = 6,
		InputFlavor_GamepadXbox = 7,
		InputFlavor_GamepadPlaystation = 8,
		InputFlavor_GamepadPlaystationVita = 9,
		InputFlavor_Touchscreen = 10,
	};

	// The flavor whose name ("mouse_and_keyboard" ... "touchscreen") equals the
	// text exactly, letter case included; otherwise WARNING "Invalid
	// InputFlavor: <text>" and InputFlavor_None.
	InputFlavor ParseInputFlavor(const std::string& text);
	// The flavor's name, "" for none and for values outside the list.
	std::string InputFlavorName(InputFlavor flavor);

	// The gamepad flavors, generic to vita; touch and keyboard are not.
	bool IsGamepadFlavor(InputFlavor flavor);
}
