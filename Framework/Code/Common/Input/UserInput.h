#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Input/AxisEnum.h"
#include "Common/Input/InputFlavor.h"
#include "Common/Shared/StringHash.h"
#include "Common/Shared/Vector2.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vek
{
	class InputContext;

	// The bits of ActionState::flags.
	enum ActionFlags : uint32_t
	{
		// A bound button is down this update (a press, the poll of a held
		// button, a virtual button above its threshold).
		ActionDown = 0x01,
		// A bound digital button went down, or a bound virtual button is down
		// and was not at the previous update.
		ActionPressed = 0x02,
		// A bound button went up, or a virtual button is no longer down.
		ActionReleased = 0x04,
		// With every press, and again each time the repeat timer runs out while
		// the action is down.
		ActionRepeated = 0x08,
		// A bound key, mouse or controller button is down or was pressed.
		ActionDigital = 0x40,
		// The action is bound, in an active context, to a button of the current
		// device family. Only the handler's context refresh changes it.
		ActionOnDevice = 0x80,

		// What the consuming queries and ClearActions take away.
		ActionEventFlags = ActionDown | ActionPressed | ActionReleased | ActionRepeated,
	};

	// The state of one action name in one update.
	struct ActionState
	{
		uint32_t flags = 0;
		// 1 for a digital button; for a virtual button the largest magnitude
		// that reached it this update, at most 1.
		float value = 0.0f;
		// Seconds until the next repeat pulse while the action is down.
		float repeatTimer = 0.0f;
	};

	// Action names hashed with the program's string hash and compared exactly,
	// so a query by a C string or a view needs no std::string.
	struct ActionNameHash
	{
		uint32_t operator()(std::string_view name) const { return HashRange(name.data(), name.size()); }
	};
	using ActionTable = HashMapRH<std::string, ActionState, ActionNameHash, std::equal_to<>>;

	// The record of one update's input, owned by the input handler and handed
	// to the listeners of its input event. Screens, widgets and simulators ask
	// it about actions by name through the handler's static queries
	// (InputHandler::IsActionDown and the rest).
	struct UserInput
	{
		// Pointer position (axes 0 and 1) and whether it is over the window.
		fpVector2 pointer;
		bool hover = false;
		// The action "mouse_left" this update.
		bool leftDown = false;
		bool leftPressed = false;
		bool leftReleased = false;
		// A short click without movement ended this update.
		bool tap = false;
		// A press that follows a tap closely in time and place.
		bool doubleTap = false;
		// The pointer did something this update.
		bool pointerActive = false;
		// Axis 3.
		float wheel = 0.0f;
		// Down longer than a thirtieth of a second without dragging.
		bool holding = false;
		// Moved more than 20 units from where the left button went down.
		bool dragging = false;
		// Movement since the previous update.
		fpVector2 delta;
		// Pointer at the last left press.
		fpVector2 dragStart;
		// Pointer at the previous update.
		fpVector2 previous;
		// Pointer at the last left press, for the tap test.
		fpVector2 press;
		// Seconds the left button has been down.
		float pressDuration = 0.0f;
		// Where and how long ago the last tap was.
		fpVector2 lastTap;
		float timeSinceTap = 0.0f;

		// An entry is made the first time a routed button or a device marker
		// reaches an action, and is never removed; queries never make one.
		ActionTable actions;
		// The device family of the latest input.
		InputFlavor flavor = InputFlavor_MouseAndKeyboard;
		// One value per AxisEnum code.
		std::array<float, Axis_Count> axes{};
		// The handler's context stack, bottom first, as of its last refresh.
		std::vector<std::shared_ptr<InputContext>> contexts;

		// Marks the action as taken for the rest of this update: its event
		// flags and value are cleared, so later users of the record see it
		// neither down nor pressed. A user that keeps an action blocks it again
		// every update, after reading it itself. An action without an entry is
		// left alone.
		void BlockAction(std::string_view action);
	};
}
