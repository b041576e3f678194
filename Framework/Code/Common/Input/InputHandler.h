#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Input/AxisEnum.h"
#include "Common/Input/ButtonEnum.h"
#include "Common/Input/IInputHandler.h"
#include "Common/Input/InputFlavor.h"
#include "Common/Input/UserInput.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vek
{
	// Turns raw input into named actions. The platform layer reports presses
	// and releases as they arrive, polls held buttons and the analogue axes once
	// per update and then calls Update; the handler routes each button and axis
	// through its stack of contexts from the top, fills its UserInput record and
	// publishes it through the input event. Everything that handles input reads
	// the record with the static queries below.
	//
	// The analogue thresholds and the rumble strength come from the settings
	// "Input.VirtualButtonSensitivity", "Input.VirtualButtonSensitivityHard" and
	// "Input.RumbleFactor"; without a settings handler they read as 0.
	//
	// Main thread only; the two events guard their own listener lists.
	class InputHandler : public IInputHandler
	{
	public:
		// The platform's label of each button, by button name.
		using DisplayNameTable = HashMapRH<std::string, std::string, ActionNameHash, std::equal_to<>>;
		// Plays rumble on the gamepad used last: strength 0 to 1, seconds.
		using RumbleOutput = std::function<void(float strength, float seconds)>;

		// A press is itself a repeat pulse; the first automatic one follows after
		// RepeatDelay seconds down, then one every RepeatInterval on average.
		static constexpr float RepeatDelay = 0.4f;
		static constexpr float RepeatInterval = 0.07f;
		// A tap ends and a double tap begins within this many seconds.
		static constexpr float TapTime = 0.6666667f;
		// The left button down longer than this, without dragging, is holding.
		static constexpr float HoldTime = 0.033333335f;
		// The pointer farther than this from the press position is dragging.
		static constexpr float DragDistance = 20.0f;

		InputHandler();

		void AddContext(const std::shared_ptr<InputContext>& context) override;
		// An unregistered name is reported (ERROR) and changes nothing.
		void PushContext(const std::string& name) override;
		void PopContext(const std::string& name) override;
		std::shared_ptr<InputContext> GetContext(const std::string& name) const override;
		const std::vector<std::shared_ptr<InputContext>>& GetContextStack() const override { return contexts_; }
		bool GetButtonDisplayName(const std::string& buttonName, std::string& text) const override;
		InputEvent& GetInputEvent() override { return inputEvent_; }
		ButtonEvent& GetButtonEvent() override { return buttonEvent_; }
		void ConsumeHeldButtons() override;

		// Fed by the platform layer. A digital button went down (not a key
		// repeat), went up, or is down at this update's poll.
		void ButtonDown(ButtonEnum button);
		void ButtonUp(ButtonEnum button);
		void ButtonHeld(ButtonEnum button);
		// One axis value of this poll, shaped by the sensitivity of the topmost
		// context whose dead zone lets it through (a context that neither binds
		// a pad's stick or trigger nor sets its sensitivity passes it on);
		// false when no context took it, and then nothing changes.
		bool SetAxis(AxisEnum axis, float value);
		// Both axes of one stick, with a radial dead zone; false as for SetAxis.
		bool SetStick(AxisEnum xAxis, float x, AxisEnum yAxis, float y);
		// The device family of the input just received; a change makes the next
		// update mark the actions bound on the new family.
		void SetInputFlavor(InputFlavor flavor);
		// Once per update after the polls, with the step in seconds: refreshes the
		// contexts when they changed, advances repeats and the pointer, releases
		// the virtual buttons no poll found down, fires the input event and ends
		// the update.
		void Update(float seconds);

		void SetButtonDisplayNames(DisplayNameTable names) { displayNames_ = std::move(names); }
		void SetRumbleCallback(RumbleOutput output) { rumbleOutput_ = std::move(output); }
		// Only while a gamepad flavor is current: "Input.RumbleFactor" times the
		// strength, at most 1, when that is above 0.
		void Rumble(float strength, float seconds);

		UserInput& GetInput() { return input_; }
		const UserInput& GetInput() const { return input_; }
		InputFlavor GetInputFlavor() const override { return input_.flavor; }

		// The contexts from the top down and every action with an event flag or a
		// value, one line each ("jump: d + _ r 1").
		std::string FormatDebugReport() const;
		// Builds the report into GetDebugReport while enabled; Update calls it.
		void ShowDebugReport();
		void SetDebugReportEnabled(bool enabled) { debugReportEnabled_ = enabled; }
		const std::string& GetDebugReport() const { return debugReport_; }

		// Action queries on a record. An action without an entry is not down and
		// has value 0; the consuming queries then change nothing. Names are
		// compared exactly.
		static bool IsActionDown(const UserInput& input, std::string_view action);
		static bool WasActionPressed(const UserInput& input, std::string_view action);
		static bool WasActionReleased(const UserInput& input, std::string_view action);
		static bool WasActionRepeated(const UserInput& input, std::string_view action);
		// As the queries above, then the action's four event flags are cleared,
		// so later readers in the same update no longer see it.
		static bool ConsumeActionDown(UserInput& input, std::string_view action);
		static bool ConsumeActionPressed(UserInput& input, std::string_view action);
		static bool ConsumeActionReleased(UserInput& input, std::string_view action);
		static float GetActionValue(const UserInput& input, std::string_view action);
		// 1 when the value reaches "Input.VirtualButtonSensitivityHard", else 0.
		static float IsVirtualButtonDown(const UserInput& input, std::string_view action);

		// Clears every action's event flags and the pointer's tap, left pressed,
		// hover and activity; positions and the other pointer fields stay.
		static void ClearActions(UserInput& input);
		// No action has a flag beyond ActionDigital and ActionOnDevice, and none a
		// value above 0.
		static bool IsIdle(const UserInput& input);
		static bool NoActionPressed(const UserInput& input);
		// Takes a press that one action used away from every other action on the
		// same buttons: in each context of the record's stack copy, the event
		// flags of every action bound to a button of this action are cleared.
		static void ConsumeActionButtons(UserInput& input, std::string_view action);

		// The steps of Update that work on the record alone.
		static void UpdateRepeat(UserInput& input, float seconds);
		static void UpdatePointer(UserInput& input);
		// Every action keeps only ActionOnDevice and its value becomes 0.
		static void EndFrame(UserInput& input);
		static void MarkDeviceActions(UserInput& input, const std::set<std::string>& actions);
		// The action's state, made empty when it has none. The reference lasts
		// until the next action is added.
		static ActionState& FindOrAddAction(UserInput& input, std::string_view action);

	private:
		// The topmost context with an entry for the button (perhaps an empty
		// one), or null.
		const InputContext* FindHandlingContext(ButtonEnum button) const;
		// Calls apply with the state of each action the handling context binds to
		// the button.
		template<class Apply>
		void Route(ButtonEnum button, Apply&& apply);
		// The topmost context that lets the magnitude through its dead zone for
		// the axis, with the factor that shapes the value; null when none does.
		const InputContext* FindAnalogContext(AxisEnum axis, float magnitude, float& factor) const;
		void SetVirtualButton(ButtonEnum button, bool down, float magnitude, const InputContext& context);
		void RefreshContexts();

		InputEvent inputEvent_;
		DisplayNameTable displayNames_;
		HashMapRH<std::string, std::shared_ptr<InputContext>, ActionNameHash, std::equal_to<>> registered_;
		std::vector<std::shared_ptr<InputContext>> contexts_;
		bool contextsChanged_ = false;
		RumbleOutput rumbleOutput_;
		UserInput input_;
		ButtonEvent buttonEvent_;
		// Virtual buttons found down in this update's polls and in the previous
		// update's, in code order.
		std::set<ButtonEnum> currentVirtualButtons_;
		std::set<ButtonEnum> previousVirtualButtons_;
		// Digital buttons down now, and those of them that ConsumeHeldButtons
		// took until they are let go.
		std::set<ButtonEnum> heldButtons_;
		std::set<ButtonEnum> consumedButtons_;
		bool debugReportEnabled_ = false;
		std::string debugReport_;
	};
}
