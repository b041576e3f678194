/*
 * Turns button and axis input into per-action states in one record, asking the stack of contexts
 * from the last pushed down. Digital buttons set an action's flags directly; pad sticks and
 * triggers are first scaled by the context that takes them and then also drive virtual buttons,
 * one for each direction. The polls have to come before Update, which compares this update's
 * virtual buttons with the previous ones to find releases, fires the input event and only then
 * resets the record.
 */
#include "Common/Input/InputHandler.h"

#include "Common/Input/AnalogSensitivitySettings.h"
#include "Common/Input/InputContext.h"
#include "Common/Input/InputSettings.h"
#include "Common/Shared/Log.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iterator>
#include <numbers>
#include <sstream>
#include <utility>
#include <vector>

namespace vek
{
	namespace
	{
		bool ValidAxis(AxisEnum axis)
		{
			return axis >= 0 && axis < Axis_Count;
		}

		bool IsAnalogueGamepadAxis(AxisEnum axis)
		{
			return axis >= Gamepad_AnalogueLeftX && axis <= Gamepad_TriggerRight;
		}

		// Whether the context binds an action to a direction of the pad's
		// axis (of either axis of a stick, named by its x axis).
		bool BindsOnPadAxis(const InputContext& context, AxisEnum axis)
		{
			// Asked for every pad axis each update: no allocation here.
			const bool stick = axis == Gamepad_AnalogueLeftX || axis == Gamepad_AnalogueRightX;
			// Relies on each stick's y axis following its x axis in the enum; for a trigger the
			// second element is not read.
			const AxisEnum axes[2] = {axis, static_cast<AxisEnum>(axis + 1)};
			for (int i = 0; i < (stick ? 2 : 1); ++i)
				for (const float way : {-1.0f, 1.0f})
					if (context.FindButtonActions(VirtualButtonForAxis(axes[i], way)) != nullptr)
						return true;
			return false;
		}
	}

	InputHandler::InputHandler() = default;

	void InputHandler::AddContext(const std::shared_ptr<InputContext>& context)
	{
		// A second context of the same name replaces the registered one, but a replaced context
		// already on the stack stays there until popped.
		if (context)
			registered_[context->GetName()] = context;
	}

	void InputHandler::PushContext(const std::string& name)
	{
		std::shared_ptr<InputContext> context = GetContext(name);
		if (!context)
		{
			// Pushing nothing would leave a null entry for every walk to trip on.
			VEK_LOG_ERROR("Input context is not registered: " << name);
			return;
		}
		contexts_.push_back(std::move(context));
		contextsChanged_ = true;
	}

	void InputHandler::PopContext(const std::string& name)
	{
		for (auto it = contexts_.rbegin(); it != contexts_.rend(); ++it)
		{
			if ((*it)->GetName() == name)
			{
				// A reverse iterator's base() lies one element past the one it denotes, hence the
				// step first: for the topmost of three contexts, base() is the end and
				// next(it).base() is index 2.
				contexts_.erase(std::next(it).base());
				contextsChanged_ = true;
				return;
			}
		}
	}

	std::shared_ptr<InputContext> InputHandler::GetContext(const std::string& name) const
	{
		const auto it = registered_.find(std::string_view(name));
		return it == registered_.end() ? nullptr : it->second;
	}

	bool InputHandler::GetButtonDisplayName(const std::string& buttonName, std::string& text) const
	{
		const auto it = displayNames_.find(std::string_view(buttonName));
		if (it == displayNames_.end())
			return false;
		text = it->second;
		return true;
	}

	const InputContext* InputHandler::FindHandlingContext(ButtonEnum button) const
	{
		// An entry with an empty action list is not null, so it ends the search and hides the
		// button from the contexts below.
		for (auto it = contexts_.rbegin(); it != contexts_.rend(); ++it)
			if ((*it)->FindButtonActions(button))
				return it->get();
		return nullptr;
	}

	template<class Apply>
	void InputHandler::Route(ButtonEnum button, Apply&& apply)
	{
		const InputContext* context = FindHandlingContext(button);
		if (!context)
			return;
		// Each state is used before the next is looked up, because adding an action may invalidate
		// earlier references.
		for (const std::string& action : *context->FindButtonActions(button))
			apply(FindOrAddAction(input_, action));
	}

	// Until a marked button is let go, ButtonHeld leaves its actions alone and ButtonUp swallows
	// the release.
	void InputHandler::ConsumeHeldButtons() { consumedButtons_.insert(heldButtons_.begin(), heldButtons_.end()); }

	void InputHandler::ButtonDown(ButtonEnum button)
	{
		heldButtons_.insert(button);
		// A new press ends an earlier consumption; with the mark left in place, ButtonHeld would
		// ignore this press.
		consumedButtons_.erase(button);
		buttonEvent_.Fire(button);
		Route(button, [](ActionState& state) {
			state.flags |= ActionDown | ActionPressed | ActionRepeated | ActionDigital;
			state.repeatTimer = RepeatDelay;
			state.value = 1.0f;
		});
	}

	void InputHandler::ButtonHeld(ButtonEnum button)
	{
		heldButtons_.insert(button);
		if (consumedButtons_.contains(button))
			return;
		// Needed at every poll, because EndFrame clears the down flag and the value after each
		// update.
		Route(button, [](ActionState& state) {
			state.flags |= ActionDown | ActionDigital;
			state.value = 1.0f;
		});
	}

	void InputHandler::ButtonUp(ButtonEnum button)
	{
		heldButtons_.erase(button);
		if (consumedButtons_.erase(button) != 0)
			return;
		Route(button, [](ActionState& state) { state.flags |= ActionReleased; });
	}

	const InputContext* InputHandler::FindAnalogContext(AxisEnum axis, float magnitude, float& factor) const
	{
		for (auto it = contexts_.rbegin(); it != contexts_.rend(); ++it)
		{
			const AnalogSensitivitySettings* settings = (*it)->FindSensitivity(axis);
			// A context of keys alone (the testers' keys) neither shapes a
			// stick nor takes it: else a pad lying still would count as used
			// at every poll, under the player's dead zone too.
			if (!settings && IsAnalogueGamepadAxis(axis) && !BindsOnPadAxis(**it, axis))
				continue;
			if (!settings)
			{
				factor = 1.0f;
				return it->get();
			}
			// Too weak for this context, so the ones below are asked. A magnitude equal to the
			// dead zone is taken: 0.25 passes a dead zone of 0.25.
			if (settings->deadZone > magnitude)
				continue;
			// The factor is shaped over raw magnitude, so multiplying keeps the sign and a stick's
			// direction: if 0.5 is shaped to 0.3, the factor is 0.6 and -0.5 becomes -0.3. The
			// divisor 1 avoids dividing by zero at rest.
			const float divisor = magnitude == 0.0f ? 1.0f : magnitude;
			factor = AnalogSensitivitySettings::Apply(*settings, magnitude) / divisor;
			return it->get();
		}
		return nullptr;
	}

	bool InputHandler::SetAxis(AxisEnum axis, float value)
	{
		if (!ValidAxis(axis))
			return false;
		float factor = 1.0f;
		const InputContext* context = FindAnalogContext(axis, std::fabs(value), factor);
		if (!context)
			return false;
		const float shaped = value * factor;
		input_.axes[axis] = shaped;
		if (IsAnalogueGamepadAxis(axis))
		{
			const float magnitude = std::fabs(shaped);
			const bool down = magnitude > ReadInputSetting(VirtualButtonSensitivitySetting);
			// Only the direction of the value's sign is reported. When a stick flips sides, the
			// old direction is missing from this update's set and Update releases it.
			SetVirtualButton(VirtualButtonForAxis(axis, shaped), down, magnitude, *context);
		}
		return true;
	}

	bool InputHandler::SetStick(AxisEnum xAxis, float x, AxisEnum yAxis, float y)
	{
		if (!ValidAxis(xAxis) || !ValidAxis(yAxis))
			return false;
		float factor = 1.0f;
		// The dead zone is tested on the length of both axes together: x 0.3 and y 0.4 give 0.5,
		// which passes a dead zone of 0.4 that would stop x alone.
		const InputContext* context = FindAnalogContext(xAxis, std::sqrt(x * x + y * y), factor);
		if (!context)
			return false;
		const float shapedX = x * factor;
		const float shapedY = y * factor;
		input_.axes[xAxis] = shapedX;
		input_.axes[yAxis] = shapedY;

		constexpr float pi = std::numbers::pi_v<float>;
		const float magnitude = std::sqrt(shapedX * shapedX + shapedY * shapedY);
		// atan2 gives -pi to pi; negative angles are moved up a full turn to suit the sectors
		// below. Straight up (y = -1) gives -0.5 pi and becomes 1.5 pi, the middle of the up
		// sector.
		float angle = std::fmod(std::atan2(shapedY, shapedX), 2.0f * pi);
		if (angle < 0.0f)
			angle += 2.0f * pi;
		// Sectors of 108 degrees that overlap their neighbours by 18, so that a
		// diagonal holds two directions.
		const bool deflected = magnitude > ReadInputSetting(VirtualButtonSensitivitySetting);
		// The right sector spans angle 0, so its two bounds are joined with "or". A stick pushed
		// equally right and down has angle 0.25 pi, which is below 0.3 pi and above 0.2 pi, so
		// both directions are down.
		const bool right = deflected && (angle < 0.3f * pi || angle > 1.7f * pi);
		const bool left = deflected && angle > 0.7f * pi && angle < 1.3f * pi;
		const bool down = deflected && angle > 0.2f * pi && angle < 0.8f * pi;
		const bool up = deflected && angle > 1.2f * pi && angle < 1.8f * pi;

		// Directions that are not down are passed on too, so that their actions still receive a
		// value below the threshold.
		SetVirtualButton(VirtualButtonForAxis(xAxis, 1.0f), right, std::max(shapedX, 0.0f), *context);
		SetVirtualButton(VirtualButtonForAxis(xAxis, -1.0f), left, std::max(-shapedX, 0.0f), *context);
		SetVirtualButton(VirtualButtonForAxis(yAxis, 1.0f), down, std::max(shapedY, 0.0f), *context);
		SetVirtualButton(VirtualButtonForAxis(yAxis, -1.0f), up, std::max(-shapedY, 0.0f), *context);
		return true;
	}

	void InputHandler::SetVirtualButton(ButtonEnum button, bool down, float magnitude, const InputContext& context)
	{
		if (button == Button_None)
			return;
		// Fires at every poll while the direction is down, not just at the first, and whether or
		// not an action is bound.
		if (down)
			buttonEvent_.Fire(button);
		// Only the context that took the analogue value drives its buttons.
		const std::vector<std::string>* actions = context.FindButtonActions(button);
		if (!actions)
			return;
		for (const std::string& action : *actions)
		{
			ActionState& state = FindOrAddAction(input_, action);
			// The strongest input of the update wins, so a weak stick does not lower the 1 set by
			// a digital button on the same action.
			state.value = std::min(std::max(state.value, magnitude), 1.0f);
			if (!down)
				continue;
			const bool wasDown = previousVirtualButtons_.contains(button);
			currentVirtualButtons_.insert(button);
			if (!wasDown)
			{
				state.flags |= ActionPressed | ActionRepeated;
				state.repeatTimer = RepeatDelay;
			}
			state.flags |= ActionDown;
		}
	}

	void InputHandler::SetInputFlavor(InputFlavor flavor)
	{
		// Raising the contexts' flag makes RefreshContexts mark the actions again even though the
		// stack is the same.
		if (flavor != input_.flavor)
			contextsChanged_ = true;
		input_.flavor = flavor;
	}

	void InputHandler::RefreshContexts()
	{
		bool changed = std::exchange(contextsChanged_, false);
		// Every context's flag is taken, not just until the first that is set.
		for (const std::shared_ptr<InputContext>& context : contexts_)
			changed = context->TakeChanged() || changed;
		if (!changed)
			return;

		// There are just two sides here: touchscreen and no flavor count with the buttons that are
		// not gamepad buttons.
		const bool pad = IsGamepadFlavor(input_.flavor);
		std::set<std::string> onDevice;
		for (const std::shared_ptr<InputContext>& context : contexts_)
			for (const auto& [action, buttonNames] : context->GetActionTable())
				if (std::any_of(buttonNames.begin(), buttonNames.end(),
						[pad](const std::string& name) { return IsGamepadButtonName(name) == pad; }))
					onDevice.insert(action);
		MarkDeviceActions(input_, onDevice);
		// The record gets its own copy of the stack, sharing the contexts themselves;
		// ConsumeActionButtons works from that copy.
		input_.contexts = contexts_;
	}

	void InputHandler::Update(float seconds)
	{
		ShowDebugReport();
		RefreshContexts();
		UpdateRepeat(input_, seconds);
		UpdatePointer(input_);
		// Done before the event fires, so that listeners see the release in this update, before
		// EndFrame clears it.
		for (ButtonEnum button : previousVirtualButtons_)
			if (!currentVirtualButtons_.contains(button))
				ButtonUp(button);
		inputEvent_.Fire(input_);
		EndFrame(input_);
		previousVirtualButtons_ = std::move(currentVirtualButtons_);
		// A moved-from set has no guaranteed content, so it is emptied for the next polls.
		currentVirtualButtons_.clear();
	}

	void InputHandler::Rumble(float strength, float seconds)
	{
		if (!rumbleOutput_ || !IsGamepadFlavor(input_.flavor))
			return;
		// With a factor of 0.5, strength 0.8 plays at 0.4; with a factor of 2 it would be 1.6 and
		// is capped at 1.
		const float scaled = ReadInputSetting(RumbleFactorSetting) * strength;
		if (scaled > 0.0f)
			rumbleOutput_(std::min(scaled, 1.0f), seconds);
	}

	std::string InputHandler::FormatDebugReport() const
	{
		std::ostringstream out;
		out << "-Contexts-\n";
		// Tests before decrementing, so the unsigned index stops after 0: three contexts print as
		// 2, 1, 0.
		for (std::size_t i = contexts_.size(); i-- > 0;)
			out << i << ". " << contexts_[i]->GetName() << "\n";
		out << "\n\n-Actions-\n";
		// Two significant digits, not two decimals: 0.256 prints as 0.26.
		out << std::setprecision(2);
		for (const auto& [action, state] : input_.actions)
		{
			if ((state.flags & ~(ActionDigital | ActionOnDevice)) == 0 && !(state.value > 0.0f))
				continue;
			out << action << ": " << ((state.flags & ActionDown) ? "d " : "_ ")
				<< ((state.flags & ActionPressed) ? "+ " : "_ ") << ((state.flags & ActionReleased) ? "- " : "_ ")
				<< ((state.flags & ActionRepeated) ? "r " : "_ ") << state.value << "\n";
		}
		return out.str();
	}

	void InputHandler::ShowDebugReport()
	{
		if (debugReportEnabled_)
			debugReport_ = FormatDebugReport();
	}
}
