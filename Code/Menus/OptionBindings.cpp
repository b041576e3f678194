/*
 * Lets the player rebind, clear and reset controls from the options menu. A bind request only
 * records what was asked in capture and shows a message; OnButtonPressed adds the pressed button
 * to that record, and ApplyCapturedBinding turns it into Unbind and Bind calls. A clear request
 * unbinds at once, and a reset first asks through a yes/no popup. Each of these changes ends by
 * setting controlsChanged and firing the system event of the same name.
 */
#include "Common/Engine/Popup.h"
#include "Common/Input/ButtonEnum.h"
#include "Common/Input/InputContext.h"
#include "Common/System/SystemEvents.h"
#include "Common/UserInterface/MenuComponents.h"
#include "Common/UserInterface/MenuSelection.h"
#include "Common/UserInterface/OptionsKeyBinding.h"
#include "Common/UserInterface/ScrollArea.h"
#include "Menus/MenuLines.h"
#include "Menus/MenuSound.h"
#include "Menus/OptionsMenu.h"
#include "Menus/PopupMenuMessage.h"

#include <algorithm>
#include <vector>

namespace vek
{
	namespace
	{
		void FireControlsChanged()
		{
			if (SystemEvents* events = SystemEvents::Instance())
				events->controlsChanged.Fire();
		}

		// The order of the names matters: ApplyCapturedBinding keeps the first one that qualifies.
		std::vector<std::string> BindingsOf(const InputContext& controls, const std::string& action)
		{
			std::vector<std::string> names;
			controls.GetButtonsForAction(action, names);
			return names;
		}

		// The key-binding row selected in the category's panel, if any.
		OptionsKeyBinding* SelectedRow(const OptionsCategory& category)
		{
			// The cast gives null for an empty selection as well as for a row of another kind, so
			// one check covers both.
			return dynamic_cast<OptionsKeyBinding*>(category.panel->selection->GetSelected().get());
		}
	}

	void OptionsMenu::RequestBinding(std::int32_t kind, const std::string& action, const std::string& slotBinding,
		const std::string& otherBinding)
	{
		const bool controller = IsControllerDevice(lastDeviceType);
		if (kind == OptionsKeyBinding::BindFirst || kind == OptionsKeyBinding::BindSecond)
		{
			const char* title = controller ? "popup_press_input_title_gamepad" : "popup_press_input_title_keyboard";
			const char* text = controller ? "popup_press_input_text_gamepad" : "popup_press_input_text_keyboard";
			modalMenu = std::make_unique<MenuMessage>(*components, LineOf(title), LineOf(text), 0);
			// The empty string stands for the button not pressed yet, which OnButtonPressed fills
			// in.
			capture = std::make_unique<OptionsBindingCapture>(
				OptionsBindingCapture{kind, action, slotBinding, otherBinding, std::string()});
			return;
		}
		if (kind != OptionsKeyBinding::ClearFirst && kind != OptionsKeyBinding::ClearSecond)
			return;
		const std::shared_ptr<InputContext> controls = Controls();
		// A slot is cleared only from its own kind of device: with a keyboard in use, a gamepad
		// button stays bound.
		if (!controls || slotBinding.empty() || IsGamepadButtonName(slotBinding) != controller)
			return;
		controls->Unbind(action, slotBinding);
		controlsChanged = true;
		FireControlsChanged();
		PlayMenuSound(*components, components->sounds.activate);
	}

	void OptionsMenu::SetSelectedBinding()
	{
		if (!optionsFocused || currentCategory < 0 || currentCategory >= static_cast<std::int32_t>(categories.size()))
			return;
		if (OptionsKeyBinding* row = SelectedRow(categories[static_cast<std::size_t>(currentCategory)]))
			row->ActivateSelectedSet();
	}

	void OptionsMenu::ClearSelectedBinding()
	{
		if (!optionsFocused || currentCategory < 0 || currentCategory >= static_cast<std::int32_t>(categories.size()))
			return;
		if (OptionsKeyBinding* row = SelectedRow(categories[static_cast<std::size_t>(currentCategory)]))
			row->RequestClear();
	}

	void OptionsMenu::AskResetControls()
	{
		const PopupPtr popup = ShowYesNoPopup(
			LineOf("menu_options_reset_controls_title"), LineOf("menu_options_reset_controls_text"), -1.0f);
		connections.push_back(
			popup->resultChosen.Connect([this](std::int32_t answer) { OnResetControlsAnswer(answer); }));
	}

	void OptionsMenu::OnResetControlsAnswer(std::int32_t answer)
	{
		// 0 is "yes"; any other answer leaves the bindings alone.
		if (answer != 0)
			return;
		if (const std::shared_ptr<InputContext> controls = Controls())
			controls->ResetToDefaults();
		controlsChanged = true;
		FireControlsChanged();
	}

	void OptionsMenu::OnButtonPressed(std::int32_t code)
	{
		// capture is empty again once a press was handled, so further presses during the message's
		// outro are ignored.
		if (!modalMenu || !capture)
			return;
		modalMenu->PlayOutro();
		const std::string name = ButtonName(static_cast<ButtonEnum>(code));
		// The slot already holds this button, so nothing is rebound and no event fires.
		if (name == capture->slotBinding)
		{
			capture.reset();
			return;
		}
		capture->pressedButton = name;
		if (const std::shared_ptr<InputContext> controls = Controls())
		{
			// A button serving one of these two actions is refused before anything is unbound, so
			// the requested action keeps its old bindings.
			for (const char* reserved : {"cancel_or_pause", "menu_pause"})
			{
				const std::vector<std::string> bound = BindingsOf(*controls, reserved);
				if (std::find(bound.begin(), bound.end(), name) != bound.end())
				{
					capture.reset();
					PlayMenuSound(*components, components->sounds.cancel);
					return;
				}
			}
		}
		ApplyCapturedBinding();
	}

	void OptionsMenu::ApplyCapturedBinding()
	{
		if (!capture)
			return;
		// Copied because the reset destroys the record; resetting first means no return below
		// leaves a capture behind.
		const OptionsBindingCapture request = *capture;
		capture.reset();
		const bool pressedController = IsGamepadButtonName(request.pressedButton);
		const bool slotController = IsGamepadButtonName(request.slotBinding);
		const bool deviceController = IsControllerDevice(lastDeviceType);
		// An empty slot has no device kind to compare with, so there only the device in use
		// counts.
		if (pressedController != deviceController || (!request.slotBinding.empty() && pressedController != slotController))
		{
			ShowOkPopup(LineOf("popup_wrong_input_type_title"), LineOf("popup_wrong_input_type_text"), -1.0f);
			return;
		}
		const std::shared_ptr<InputContext> controls = Controls();
		if (!controls)
			return;
		std::string kept;
		// Unbinds the action's bindings of the pressed button's device kind and leaves the other
		// kind alone. The loop runs over a copy of the names, so unbinding does not disturb it.
		for (const std::string& binding : BindingsOf(*controls, request.action))
		{
			if (IsGamepadButtonName(binding) != pressedController)
				continue;
			controls->Unbind(request.action, binding);
			if (kept.empty() && binding != request.slotBinding && binding != request.pressedButton)
				kept = binding;
		}
		// The order of the Bind calls puts the new button first or second. With A and B bound, C
		// for the first slot gives C, B and for the second A, C. Pressing B for the first slot
		// leaves B alone, as nothing is kept.
		if (request.slot == 0)
		{
			controls->Bind(request.action, request.pressedButton);
			if (!kept.empty())
				controls->Bind(request.action, kept);
		}
		else
		{
			if (!kept.empty())
				controls->Bind(request.action, kept);
			controls->Bind(request.action, request.pressedButton);
		}
		PlayMenuSound(*components, components->sounds.activate);
		controlsChanged = true;
		FireControlsChanged();
	}
}
