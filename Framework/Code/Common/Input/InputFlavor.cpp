/*
 * Converts between input flavors and their names through one table whose positions equal the enum
 * values, so a new flavor needs its name at the matching position.
 */
#include "Common/Input/InputFlavor.h"

#include "Common/Shared/Log.h"

#include <iterator>

namespace vek
{
	namespace
	{
		// Indexed by value; value 0 has no name.
		constexpr const char* FlavorNames[] = {"", "mouse_and_keyboard", "gamepad_generic", "gamepad_nds",
			"gamepad_wii", "gamepad_nx_joycon", "gamepad_snes", "gamepad_xbox", "gamepad_playstation",
			"gamepad_playstation_vita", "touchscreen"};
	}

	InputFlavor ParseInputFlavor(const std::string& text)
	{
		// Starts at 1 so that an empty text does not match value 0's empty name, and is reported
		// like other unknown names.
		for (std::size_t i = InputFlavor_MouseAndKeyboard; i < std::size(FlavorNames); ++i)
			if (text == FlavorNames[i])
				return static_cast<InputFlavor>(i);
		VEK_LOG_WARNING("Invalid InputFlavor: " << text);
		return InputFlavor_None;
	}

	std::string InputFlavorName(InputFlavor flavor)
	{
		if (flavor < 0 || static_cast<std::size_t>(flavor) >= std::size(FlavorNames))
			return {};
		return FlavorNames[flavor];
	}

	bool IsGamepadFlavor(InputFlavor flavor)
	{
		return flavor >= InputFlavor_GamepadGeneric && flavor <= InputFlavor_GamepadPlaystationVita;
	}
}
