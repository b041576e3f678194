// The input handler's operations that work on a record alone: the action
// queries, the record-wide operations and the record's per-update steps.

#include "Common/Input/UserInput.h"

#include "Common/Definitions/FrameworkConstants.h"
#include "Common/Input/InputContext.h"
#include "Common/Input/InputHandler.h"
#include "Common/Input/InputSettings.h"

namespace vek
{
	namespace
	{
		const ActionState* Find(const UserInput& input, std::string_view action)
		{
			const auto it = input.actions.find(action);
			return it == input.actions.end() ? nullptr : &it->second;
		}

		ActionState* Find(UserInput& input, std::string_view action)
		{
			const auto it = input.actions.find(action);
			return it == input.actions.end() ? nullptr : &it->second;
		}

		bool HasFlag(const UserInput& input, std::string_view action, uint32_t flag)
		{
			const ActionState* state = Find(input, action);
			return state && (state->flags & flag) != 0;
		}

		// Clears all four event bits whether or not the asked one is set: with flags 0x45
		// (digital, released, down), asking for the press returns false and leaves 0x40. The value
		// stays, so GetActionValue still reports it afterwards.
		bool ConsumeFlag(UserInput& input, std::string_view action, uint32_t flag)
		{
			ActionState* state = Find(input, action);
			if (!state)
				return false;
			const bool set = (state->flags & flag) != 0;
			state->flags &= ~uint32_t(ActionEventFlags);
			return set;
		}

		// How far the pointer may move between press and release for a tap. The
		// constants are loaded at start-up; before that (and in tools that load
		// no definitions) the record's own default holds.
		float MouseTapMaximumDistance()
		{
			const FrameworkConstants* constants = DefinitionTable<FrameworkConstants>::Instance().Find(DefaultName());
			return static_cast<float>(constants ? constants->mouseTapMaximumDistance
												: DefinitionTable<FrameworkConstants>::GetFallback().mouseTapMaximumDistance);
		}

		float Distance(const fpVector2& a, const fpVector2& b)
		{
			return (a - b).Length();
		}
	}

	bool InputHandler::IsActionDown(const UserInput& input, std::string_view action)
	{
		return HasFlag(input, action, ActionDown);
	}

	bool InputHandler::WasActionPressed(const UserInput& input, std::string_view action)
	{
		return HasFlag(input, action, ActionPressed);
	}

	bool InputHandler::WasActionReleased(const UserInput& input, std::string_view action)
	{
		return HasFlag(input, action, ActionReleased);
	}

	bool InputHandler::WasActionRepeated(const UserInput& input, std::string_view action)
	{
		return HasFlag(input, action, ActionRepeated);
	}

	bool InputHandler::ConsumeActionDown(UserInput& input, std::string_view action)
	{
		return ConsumeFlag(input, action, ActionDown);
	}

	bool InputHandler::ConsumeActionPressed(UserInput& input, std::string_view action)
	{
		return ConsumeFlag(input, action, ActionPressed);
	}

	bool InputHandler::ConsumeActionReleased(UserInput& input, std::string_view action)
	{
		return ConsumeFlag(input, action, ActionReleased);
	}

	float InputHandler::GetActionValue(const UserInput& input, std::string_view action)
	{
		const ActionState* state = Find(input, action);
		return state ? state->value : 0.0f;
	}

	// Goes by the value and not by the flags, so a consumed action can still count as down here,
	// while BlockAction sets the value to 0. A value equal to the threshold counts as down.
	float InputHandler::IsVirtualButtonDown(const UserInput& input, std::string_view action)
	{
		return GetActionValue(input, action) >= ReadInputSetting(VirtualButtonSensitivityHardSetting) ? 1.0f : 0.0f;
	}

	void InputHandler::ClearActions(UserInput& input)
	{
		// Only the event bits go; value and repeatTimer stay, and so does leftDown, so
		// UpdateRepeat goes on timing a held left button.
		for (auto& entry : input.actions)
			entry.second.flags &= ~uint32_t(ActionEventFlags);
		input.tap = false;
		input.leftPressed = false;
		input.hover = false;
		input.pointerActive = false;
	}

	bool InputHandler::IsIdle(const UserInput& input)
	{
		// ActionDigital and ActionOnDevice are masked out because neither is an event bit: flags
		// 0xC0 with value 0 are idle, 0x84 (a release) is not.
		for (const auto& entry : input.actions)
			if ((entry.second.flags & ~uint32_t(ActionDigital | ActionOnDevice)) != 0 || entry.second.value > 0.0f)
				return false;
		return true;
	}

	bool InputHandler::NoActionPressed(const UserInput& input)
	{
		for (const auto& entry : input.actions)
			if (entry.second.flags & ActionPressed)
				return false;
		return true;
	}

	void InputHandler::ConsumeActionButtons(UserInput& input, std::string_view action)
	{
		// In each context that binds the action, the events of the other actions on the same
		// button go too, so one press can't trigger several. If a key serves both "jump" and
		// "accept", consuming "jump" silences both.
		for (const std::shared_ptr<InputContext>& context : input.contexts)
		{
			for (ButtonEnum button : context->GetButtonCodesForAction(action))
			{
				const std::vector<std::string>* sharing = context->FindButtonActions(button);
				if (!sharing)
					continue;
				for (const std::string& other : *sharing)
					if (ActionState* state = Find(input, other))
						state->flags &= ~uint32_t(ActionEventFlags);
			}
		}
	}

	void InputHandler::UpdateRepeat(UserInput& input, float seconds)
	{
		for (auto& entry : input.actions)
		{
			ActionState& state = entry.second;
			if (!(state.flags & ActionDown))
				continue;
			// At most one pulse per call: a timer of 0.01 after a step of 0.03 stands at -0.02
			// before the interval is added. After a step longer than the interval it can stay
			// below 0, and the next call pulses again.
			state.repeatTimer -= seconds;
			if (state.repeatTimer <= 0.0f)
			{
				// The remainder carries over, so the pulses keep their average
				// rate whatever the length of the update.
				state.flags |= ActionRepeated;
				state.repeatTimer += RepeatInterval;
			}
		}
		// Still the previous update's value: the button was down for this step.
		if (input.leftDown)
			input.pressDuration += seconds;
		input.timeSinceTap += seconds;
	}

	void InputHandler::UpdatePointer(UserInput& input)
	{
		const float tapDistance = MouseTapMaximumDistance();
		input.hover = input.axes[Mouse_Hover] > 0.0f;
		input.pointer = {input.axes[Mouse_X], input.axes[Mouse_Y]};

		input.leftDown = IsActionDown(input, "mouse_left");
		input.leftPressed = WasActionPressed(input, "mouse_left");
		input.leftReleased = WasActionReleased(input, "mouse_left");
		// Uses the position and duration kept from the earlier press, so it comes before the block
		// below that overwrites them. A press at (100, 100) released at (103, 104) has moved 5
		// units and is a tap only if the limit is above 5.
		input.tap = input.leftReleased && input.pressDuration < TapTime &&
			Distance(input.press, input.pointer) < tapDistance;
		// Tested before a tap resets timeSinceTap, so a press is compared with the tap before it.
		input.doubleTap = input.leftPressed && input.timeSinceTap < TapTime &&
			Distance(input.lastTap, input.pointer) < tapDistance;
		input.wheel = input.axes[Mouse_Wheel];
		// Needs previous as the last update left it; after the assignment below, the pointer would
		// never seem to have moved.
		input.pointerActive = input.wheel != 0.0f || input.leftDown || input.leftPressed || input.leftReleased ||
			(input.hover && input.pointer != input.previous);

		input.delta = input.pointer - input.previous;
		input.previous = input.pointer;
		if (input.tap)
		{
			input.timeSinceTap = 0.0f;
			input.lastTap = input.pointer;
		}
		if (input.leftPressed)
		{
			input.dragStart = input.pointer;
			input.pressDuration = 0.0f;
			input.press = input.pointer;
		}
		if (!input.leftDown)
			input.dragging = false;
		// A press sets dragStart in the same update, so the distance starts at 0. Once set,
		// dragging stays on even if the pointer comes back, until the button is up.
		if (!input.dragging && input.leftDown && Distance(input.dragStart, input.pointer) > DragDistance)
			input.dragging = true;
		input.holding = !input.dragging && input.leftDown && input.pressDuration > HoldTime;
	}

	void UserInput::BlockAction(std::string_view action)
	{
		if (ActionState* state = Find(*this, action))
		{
			state->flags &= ~uint32_t(ActionEventFlags);
			state->value = 0.0f;
		}
	}

	void InputHandler::EndFrame(UserInput& input)
	{
		for (auto& entry : input.actions)
		{
			// ActionDigital goes as well, so 0xC3 becomes 0x80; a held button has to set its bits
			// again in the next update. repeatTimer stays, which keeps the repeat rhythm across
			// updates.
			entry.second.flags &= ActionOnDevice;
			entry.second.value = 0.0f;
		}
	}

	void InputHandler::MarkDeviceActions(UserInput& input, const std::set<std::string>& actions)
	{
		// Clearing first drops the mark from actions that have left the set. The second loop makes
		// entries for those no button has reached yet.
		for (auto& entry : input.actions)
			entry.second.flags &= ~uint32_t(ActionOnDevice);
		for (const std::string& action : actions)
			FindOrAddAction(input, action).flags |= ActionOnDevice;
	}

	ActionState& InputHandler::FindOrAddAction(UserInput& input, std::string_view action)
	{
		if (ActionState* state = Find(input, action))
			return *state;
		return input.actions.Insert(std::string(action), ActionState()).first->second;
	}
}
