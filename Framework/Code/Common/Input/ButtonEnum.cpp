/*
 * Translates between button names and codes through one table that both directions share, so a
 * code turned into a name and looked up again stays the same button. InputContext relies on this
 * pair to read controls files and to write them back.
 */
#include "Common/Input/ButtonEnum.h"

#include "Common/Input/InputNameTable.h"

#include <iterator>

namespace vek
{
	namespace
	{
		// The position of a name is its enum value, so a new button goes in at the same place here
		// and in the enum. Controls files hold these strings: after a rename, InputContext reports
		// the old one as unknown and drops that binding.
		constexpr const char* ButtonNames[] = {
			"Key.Up", "Key.Down", "Key.Left", "Key.Right", "Key.A", "Key.B", "Key.C", "Key.D", "Key.E", "Key.F",
			"Key.G", "Key.H", "Key.I", "Key.J", "Key.K", "Key.L", "Key.M", "Key.N", "Key.O", "Key.P", "Key.Q",
			"Key.R", "Key.S", "Key.T", "Key.U", "Key.V", "Key.W", "Key.X", "Key.Y", "Key.Z", "Key.0", "Key.1",
			"Key.2", "Key.3", "Key.4", "Key.5", "Key.6", "Key.7", "Key.8", "Key.9", "Key.Backspace", "Key.Tab",
			"Key.Return", "Key.Pause", "Key.Escape", "Key.Space", "Key.Comma", "Key.Minus", "Key.Period",
			"Key.Equals", "Key.Slash", "Key.LeftBracket", "Key.RightBracket", "Key.Delete", "Key.Insert", "Key.Home",
			"Key.End", "Key.PageUp", "Key.PageDown", "Key.Numpad0", "Key.Numpad1", "Key.Numpad2", "Key.Numpad3",
			"Key.Numpad4", "Key.Numpad5", "Key.Numpad6", "Key.Numpad7", "Key.Numpad8", "Key.Numpad9",
			"Key.NumpadPeriod", "Key.NumpadDivide", "Key.NumpadMultiply", "Key.NumpadMinus", "Key.NumpadPlus",
			"Key.NumpadEnter", "Key.NumpadEquals", "Key.F1", "Key.F2", "Key.F3", "Key.F4", "Key.F5", "Key.F6",
			"Key.F7", "Key.F8", "Key.F9", "Key.F10", "Key.F11", "Key.F12", "Key.F13", "Key.F14", "Key.F15",
			"Key.NumLock", "Key.CapsLock", "Key.ScrollLock", "Key.PrintScreen", "Key.RightShift", "Key.LeftShift",
			"Key.RightCtrl", "Key.LeftCtrl", "Key.RightAlt", "Key.LeftAlt", "Mouse.Left", "Mouse.Right",
			"Mouse.Middle", "Mouse.Extra1", "Mouse.Extra2", "Gamepad.A", "Gamepad.B", "Gamepad.X", "Gamepad.Y",
			"Gamepad.Back", "Gamepad.Guide", "Gamepad.Start", "Gamepad.LeftStick", "Gamepad.RightStick",
			"Gamepad.LeftShoulder", "Gamepad.RightShoulder", "Gamepad.DpadUp", "Gamepad.DpadDown", "Gamepad.DpadLeft",
			"Gamepad.DpadRight", "Gamepad.LeftStickUp", "Gamepad.LeftStickDown", "Gamepad.LeftStickLeft",
			"Gamepad.LeftStickRight", "Gamepad.RightStickUp", "Gamepad.RightStickDown", "Gamepad.RightStickLeft",
			"Gamepad.RightStickRight", "Gamepad.LeftTrigger", "Gamepad.RightTrigger", "Dummy.MousePan",
			"Dummy.MouseLeftClick", "Dummy.MouseDrag",		};
		// Compares the counts only; the order has to be kept by hand.
		static_assert(std::size(ButtonNames) == Button_Count);

		// Built on first use, so no static initialiser of this library decides
		// whether it exists.
		const InputNameTable& Table()
		{
			static const InputNameTable table(ButtonNames, std::size(ButtonNames));
			return table;
		}
	}

	ButtonEnum ButtonFromName(std::string_view name)
	{
		return static_cast<ButtonEnum>(Table().Find(name, Button_None));
	}

	std::string ButtonName(ButtonEnum button)
	{
		// InputContext stores this spelling instead of the text it parsed, which lets its
		// RemoveBinding find entries by exact comparison.
		return Table().Name(button);
	}

	bool IsGamepadButtonName(std::string_view name)
	{
		// Tests the prefix alone, in this letter case, without consulting the table:
		// "Gamepad.TriggerLeft", an axis name, passes too, while "gamepad.a" does not.
		return name.starts_with("Gamepad.");
	}
}
