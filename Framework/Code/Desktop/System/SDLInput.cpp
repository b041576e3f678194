/*
 * Turns SDL's keyboard, mouse and game controller input into the buttons and axes of an
 * InputHandler. Init has to come first, since the handler it stores is used without a check
 * afterwards. HandleEvent then passes on presses and releases as they arrive and keeps the pointer
 * position, focus and open controllers, while Update polls what is held, sets the axes and finally
 * steps the handler. The controller records are keyed by SDL's instance id and shared by the
 * events, the polling and the rumble; each record owns its SDL handles.
 */
#include "Desktop/System/SDLInput.h"

#include "Common/Engine/ConfigFile.h"
#include "Common/Graphics/Viewport.h"
#include "Common/Input/AxisEnum.h"
#include "Common/Input/InputContext.h"
#include "Common/Input/InputHandler.h"
#include "Common/Shared/DebugSwitchRegistry.h"
#include "Common/Shared/Log.h"
#include "Common/System/SystemEvents.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace vek
{
	namespace
	{
		struct KeyPair
		{
			ButtonEnum button;
			SDL_Scancode scancode;
		};

		// "Key.Equals" has no key of its own here: the equals key gives no input.
		constexpr KeyPair KeyPairs[] = {
			{Key_Up, SDL_SCANCODE_UP}, {Key_Down, SDL_SCANCODE_DOWN}, {Key_Left, SDL_SCANCODE_LEFT},
			{Key_Right, SDL_SCANCODE_RIGHT}, {Key_Backspace, SDL_SCANCODE_BACKSPACE}, {Key_Tab, SDL_SCANCODE_TAB},
			{Key_Return, SDL_SCANCODE_RETURN}, {Key_Pause, SDL_SCANCODE_PAUSE}, {Key_Escape, SDL_SCANCODE_ESCAPE},
			{Key_Space, SDL_SCANCODE_SPACE}, {Key_Comma, SDL_SCANCODE_COMMA}, {Key_Minus, SDL_SCANCODE_MINUS},
			{Key_Period, SDL_SCANCODE_PERIOD}, {Key_Slash, SDL_SCANCODE_SLASH},
			{Key_LeftBracket, SDL_SCANCODE_LEFTBRACKET}, {Key_RightBracket, SDL_SCANCODE_RIGHTBRACKET},
			{Key_Delete, SDL_SCANCODE_DELETE}, {Key_Insert, SDL_SCANCODE_INSERT}, {Key_Home, SDL_SCANCODE_HOME},
			{Key_End, SDL_SCANCODE_END}, {Key_PageUp, SDL_SCANCODE_PAGEUP}, {Key_PageDown, SDL_SCANCODE_PAGEDOWN},
			{Key_NumpadPeriod, SDL_SCANCODE_KP_PERIOD}, {Key_NumpadDivide, SDL_SCANCODE_KP_DIVIDE},
			{Key_NumpadMultiply, SDL_SCANCODE_KP_MULTIPLY}, {Key_NumpadMinus, SDL_SCANCODE_KP_MINUS},
			{Key_NumpadPlus, SDL_SCANCODE_KP_PLUS}, {Key_NumpadEnter, SDL_SCANCODE_KP_ENTER},
			{Key_NumpadEquals, SDL_SCANCODE_KP_EQUALS}, {Key_NumLock, SDL_SCANCODE_NUMLOCKCLEAR},
			{Key_CapsLock, SDL_SCANCODE_CAPSLOCK}, {Key_ScrollLock, SDL_SCANCODE_SCROLLLOCK},
			{Key_PrintScreen, SDL_SCANCODE_PRINTSCREEN}, {Key_RightShift, SDL_SCANCODE_RSHIFT},
			{Key_LeftShift, SDL_SCANCODE_LSHIFT}, {Key_RightCtrl, SDL_SCANCODE_RCTRL},
			{Key_LeftCtrl, SDL_SCANCODE_LCTRL}, {Key_RightAlt, SDL_SCANCODE_RALT}, {Key_LeftAlt, SDL_SCANCODE_LALT},
		};

		// Lookup both ways between buttons and scancodes, filled once by the constructor. Entries
		// that nothing fills stay Button_None or NoScancode, which callers read as "no match". The
		// scancode table has one entry more than there are buttons, so that Button_Count itself is
		// a valid index.
		struct KeyTables
		{
			std::array<ButtonEnum, SDLInput::ScancodeCount> buttons;
			std::array<std::int32_t, Button_Count + 1> scancodes;

			KeyTables()
			{
				buttons.fill(Button_None);
				scancodes.fill(SDLInput::NoScancode);
				// Writes both directions together, so the two tables cannot disagree. Neither
				// index is checked here: the pairs must lie inside the arrays.
				const auto add = [this](std::int32_t button, std::int32_t scancode) {
					buttons[static_cast<std::size_t>(scancode)] = static_cast<ButtonEnum>(button);
					scancodes[static_cast<std::size_t>(button)] = scancode;
				};
				for (const KeyPair& pair : KeyPairs)
					add(pair.button, pair.scancode);
				// Relies on the letters being consecutive in both enumerations; a button inserted
				// between Key_A and the last letter would shift the keys after it.
				for (std::int32_t i = 0; i < 26; ++i)
					add(Key_A + i, SDL_SCANCODE_A + i);
				// SDL counts the digit row from 1 to 9 and then 0.
				add(Key_0, SDL_SCANCODE_0);
				// For i = 1 this pairs the button after Key_0 with SDL_SCANCODE_1, and for i = 9
				// with SDL_SCANCODE_9.
				for (std::int32_t i = 1; i < 10; ++i)
					add(Key_0 + i, SDL_SCANCODE_1 + i - 1);
				// The keypad digits have the same order in SDL as the digit row, with 0 after 9,
				// and need the same split.
				add(Key_Numpad0, SDL_SCANCODE_KP_0);
				for (std::int32_t i = 1; i < 10; ++i)
					add(Key_Numpad0 + i, SDL_SCANCODE_KP_1 + i - 1);
				for (std::int32_t i = 0; i < 12; ++i)
					add(Key_F1 + i, SDL_SCANCODE_F1 + i);
				// SDL's codes for F13 and up do not follow on from F12, so these keys count from
				// their own start: i = 12 gives SDL_SCANCODE_F13.
				for (std::int32_t i = 12; i < 15; ++i)
					add(Key_F1 + i, SDL_SCANCODE_F13 + i - 12);
			}
		};

		// The tables are built at the first call and are constant from then on, so the references
		// handed out stay valid.
		const KeyTables& Tables()
		{
			static const KeyTables tables;
			return tables;
		}

		struct GuidFlavor
		{
			const char* guid;
			InputFlavor flavor;
		};

		// Compared as whole strings, so an entry must have the form SDL writes: 32 hexadecimal
		// digits in lower case.
		constexpr GuidFlavor GuidFlavors[] = {
			{"00000000000000000000000000000000", InputFlavor_GamepadXbox},
			{"88880803000000000000504944564944", InputFlavor_GamepadPlaystation},
			{"4c056802000000000000504944564944", InputFlavor_GamepadPlaystation},
			{"25090500000000000000504944564944", InputFlavor_GamepadPlaystation},
			{"6f0e1e01000000000000504944564944", InputFlavor_GamepadPlaystation},
			{"341a3608000000000000504944564944", InputFlavor_GamepadPlaystation},
			{"4c05c405000000000000504944564944", InputFlavor_GamepadPlaystation},
			{"4c05cc09000000000000504944564944", InputFlavor_GamepadPlaystation},
			{"4c05a00b000000000000504944564944", InputFlavor_GamepadPlaystation},
			{"10080300000000000000504944564944", InputFlavor_GamepadPlaystation},
			{"8f0e0100000000000000504944564944", InputFlavor_GamepadPlaystation},
			{"10080100000000000000504944564944", InputFlavor_GamepadPlaystation},
			{"03000000100800000100000010010000", InputFlavor_GamepadPlaystation},
			{"4c050000000000006802000000000000", InputFlavor_GamepadPlaystation},
			{"4c05000000000000c405000000000000", InputFlavor_GamepadPlaystation},
			{"030000006f0e00003001000001010000", InputFlavor_GamepadPlaystation},
			{"030000004c050000c405000011010000", InputFlavor_GamepadPlaystation},
			{"4c05000000000000cc09000000000000", InputFlavor_GamepadPlaystation},
			{"050000004c050000c405000000010000", InputFlavor_GamepadPlaystation},
			{"030000004c050000cc09000011010000", InputFlavor_GamepadPlaystation},
			{"050000004c050000cc09000000010000", InputFlavor_GamepadPlaystation},
			{"030000004c050000a00b000011010000", InputFlavor_GamepadPlaystation},
			{"03000000250900000500000000010000", InputFlavor_GamepadPlaystation},
			{"060000004c0500006802000000010000", InputFlavor_GamepadPlaystation},
			{"050000004c0500006802000000010000", InputFlavor_GamepadPlaystation},
			{"030000004c0500006802000011010000", InputFlavor_GamepadPlaystation},
			{"7e050920000000000000504944564944", InputFlavor_GamepadNxJoycon},
			{"7e050000000000000920000000000000", InputFlavor_GamepadNxJoycon},
			{"79001100000000000000504944564944", InputFlavor_GamepadSnes},
			{"83056020000000000000504944564944", InputFlavor_GamepadSnes},
			{"00f0f100000000000000504944564944", InputFlavor_GamepadSnes},
			{"0300000000f00000f100000000010000", InputFlavor_GamepadSnes},
		};

		std::string GuidString(SDL_JoystickGUID guid)
		{
			// The 16 bytes of the GUID make 32 hexadecimal digits, and the last place is for the
			// terminating zero.
			char text[33] = {};
			SDL_JoystickGetGUIDString(guid, text, sizeof(text));
			return text;
		}

		std::string JoystickName(SDL_Joystick* joystick)
		{
			const char* name = SDL_JoystickName(joystick);
			return name ? name : "";
		}

		// Takes a pointer to the event member, so one helper serves both attaching and detaching;
		// without a SystemEvents instance nothing is fired.
		void FireSystemEvent(Event<> SystemEvents::*event)
		{
			if (SystemEvents* events = SystemEvents::Instance())
				(events->*event).Fire();
		}

		// Ties the two SDL axes of a stick to the two axes they feed, because the handler takes
		// both in one call.
		struct StickAxes
		{
			SDL_GameControllerAxis x;
			SDL_GameControllerAxis y;
			AxisEnum xAxis;
			AxisEnum yAxis;
		};
	}

	// The haptic device was opened from the controller's joystick and is therefore closed before
	// the controller, the same order as in RemoveController.
	SDLInput::~SDLInput()
	{
		for (auto& [id, record] : controllers_)
		{
			if (record.haptic)
				SDL_HapticClose(record.haptic);
			SDL_GameControllerClose(record.controller);
		}
	}

	// Takes any raw number from SDL: codes outside the table give Button_None instead of reading
	// past its end.
	ButtonEnum SDLInput::GetButtonForScancode(std::int32_t scancode)
	{
		if (scancode < 0 || scancode >= ScancodeCount)
			return Button_None;
		return Tables().buttons[static_cast<std::size_t>(scancode)];
	}

	std::int32_t SDLInput::GetScancodeForButton(ButtonEnum button)
	{
		if (button < 0 || button > Button_Count)
			return NoScancode;
		return Tables().scancodes[static_cast<std::size_t>(button)];
	}

	ButtonEnum SDLInput::GetButtonForControllerButton(std::int32_t button)
	{
		// SDL's order from A to the right of the pad is ours from "Gamepad.A".
		if (button < SDL_CONTROLLER_BUTTON_A || button > SDL_CONTROLLER_BUTTON_DPAD_RIGHT)
			return Button_None;
		return static_cast<ButtonEnum>(Gamepad_A + button);
	}

	ButtonEnum SDLInput::GetButtonForMouseButton(std::int32_t button)
	{
		switch (button)
		{
		case SDL_BUTTON_LEFT: return Mouse_Left;
		case SDL_BUTTON_MIDDLE: return Mouse_Middle;
		case SDL_BUTTON_RIGHT: return Mouse_Right;
		case SDL_BUTTON_X1: return Mouse_Extra1;
		case SDL_BUTTON_X2: return Mouse_Extra2;
		default: return Button_None;
		}
	}

	// A GUID that is not in the table is still a usable pad and gets the generic flavour.
	InputFlavor SDLInput::GetFlavorForGuid(const std::string& guid)
	{
		for (const GuidFlavor& entry : GuidFlavors)
		{
			if (guid == entry.guid)
				return entry.flavor;
		}
		return InputFlavor_GamepadGeneric;
	}

	void SDLInput::Init(const std::shared_ptr<InputHandler>& inputHandler)
	{
		inputHandler_ = inputHandler;
		// Builds the key tables now instead of at the first key event.
		Tables();

		// Key labels follow the keyboard's layout: the key at the place of "Q"
		// reads "A" on a French keyboard.
		InputHandler::DisplayNameTable names;
		for (std::int32_t code = 0; code < Button_Count; ++code)
		{
			const std::string name = ButtonName(static_cast<ButtonEnum>(code));
			const std::int32_t scancode = GetScancodeForButton(static_cast<ButtonEnum>(code));
			// Buttons without a keyboard key, such as those of the mouse and the pads, get no
			// label from here.
			if (scancode == NoScancode)
				continue;
			const char* label = SDL_GetKeyName(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode)));
			// SDL gives an empty name for a key it cannot name; such a key is left out of the
			// table rather than given a blank label.
			if (!name.empty() && label && label[0] != '\0')
				names[name] = label;
		}
		inputHandler_->SetButtonDisplayNames(std::move(names));

		// The testers' keys lie under the player's: a key the player binds
		// in "controls.cfg" stays the player's.
		if (DebugToolsBuilt())
		{
			auto debugControls = std::make_shared<InputContext>("debug_controls", "debug_controls.cfg");
			debugControls->LoadFromBundle();
			inputHandler_->AddContext(debugControls);
			inputHandler_->PushContext("debug_controls");
		}
		controls_ = std::make_shared<InputContext>("controls", "controls.cfg");
		controls_->Load();
		inputHandler_->AddContext(controls_);
		inputHandler_->PushContext("controls");

		// Used only for joysticks that SDL has no mapping for. The result may be null, which
		// ConnectController allows for.
		gamepadMappings_ = ConfigFile::Load("gamepads.cfg", "Controls");

		// The callback holds a bare pointer to this object, which must therefore outlive every
		// call the handler makes through it.
		inputHandler_->SetRumbleCallback([this](float strength, float seconds) { Rumble(strength, seconds); });
	}

	bool SDLInput::HandleEvent(const SDL_Event& event)
	{
		switch (event.type)
		{
		case SDL_MOUSEMOTION:
			inputHandler_->SetInputFlavor(InputFlavor_MouseAndKeyboard);
			// Kept as SDL reports it, in window coordinates; Update converts it to the view's
			// layout.
			mouseX_ = static_cast<float>(event.motion.x);
			mouseY_ = static_cast<float>(event.motion.y);
			mouseIdleTimer_ = MouseIdleSeconds;
			return true;
		case SDL_WINDOWEVENT:
			if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
			{
				// The flag stops the polling of pads and mouse buttons in Update; the keyboard is
				// polled regardless of it.
				focused_ = true;
				return true;
			}
			if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
			{
				focused_ = false;
				return true;
			}
			return false;
		case SDL_KEYDOWN:
		case SDL_KEYUP:
		{
			// A held key's repeats are no new presses; the poll reports it held.
			if (event.key.repeat)
				return false;
			const ButtonEnum button = GetButtonForScancode(event.key.keysym.scancode);
			// A key without a button still counts as handled, but leaves the input flavour alone.
			if (button == Button_None)
				return true;
			inputHandler_->SetInputFlavor(InputFlavor_MouseAndKeyboard);
			HandleButton(button, event.type == SDL_KEYDOWN);
			return true;
		}
		case SDL_MOUSEBUTTONDOWN:
		case SDL_MOUSEBUTTONUP:
		{
			const ButtonEnum button = GetButtonForMouseButton(event.button.button);
			if (button == Button_None)
				return false;
			inputHandler_->SetInputFlavor(InputFlavor_MouseAndKeyboard);
			const bool down = event.type == SDL_MOUSEBUTTONDOWN;
			// Remembers the press until an Update has passed it through the handler. A click can
			// begin and end between two updates, and its release would then cancel the press
			// before any update saw it.
			if (down)
				unseenPresses_.push_back(button);
			// The press has not been through an update yet, so its release waits: the next Update
			// sees the button down, and the one after that delivers the release at its start.
			if (!down && std::find(unseenPresses_.begin(), unseenPresses_.end(), button) != unseenPresses_.end())
				heldBackReleases_.push_back(button);
			else
				HandleButton(button, down);
			mouseIdleTimer_ = MouseIdleSeconds;
			return true;
		}
		case SDL_MOUSEWHEEL:
			inputHandler_->SetInputFlavor(InputFlavor_MouseAndKeyboard);
			inputHandler_->SetAxis(Mouse_Wheel, static_cast<float>(event.wheel.y));
			mouseIdleTimer_ = MouseIdleSeconds;
			return true;
		case SDL_JOYDEVICEADDED:
			// SDL fills this field differently for the two events: a device index when a joystick
			// is added, an instance id when it is removed.
			ConnectController(event.jdevice.which);
			return true;
		case SDL_JOYDEVICEREMOVED:
			RemoveController(event.jdevice.which);
			return true;
		case SDL_CONTROLLERBUTTONDOWN:
		case SDL_CONTROLLERBUTTONUP:
		{
			const ButtonEnum button = GetButtonForControllerButton(event.cbutton.button);
			if (button == Button_None)
				return false;
			// Events of a controller without a record here are ignored, as there is no flavour to
			// switch to.
			const auto found = controllers_.find(event.cbutton.which);
			if (found == controllers_.end())
				return false;
			inputHandler_->SetInputFlavor(found->second.flavor);
			HandleButton(button, event.type == SDL_CONTROLLERBUTTONDOWN);
			// The pad whose button was used last is the one that rumbles.
			lastController_ = event.cbutton.which;
			return true;
		}
		default:
			// Controllers are opened on the joystick events and their sticks
			// polled in Update, so the controller and joystick motion events and
			// text input are not used.
			return false;
		}
	}

	void SDLInput::HandleButton(ButtonEnum button, bool down)
	{
		if (down)
			inputHandler_->ButtonDown(button);
		else
			inputHandler_->ButtonUp(button);
	}

	// The handler's axis calls report whether something changed. Only then does the flavour
	// switch, so a resting pad that is polled in each update does not take over from the mouse and
	// keyboard.
	void SDLInput::ApplyFlavorIf(bool changed, InputFlavor flavor)
	{
		if (changed)
			inputHandler_->SetInputFlavor(flavor);
	}

	// Opens a newly reported device as a game controller. One that SDL has no mapping for is first
	// opened as a plain joystick, just to read its GUID and name, and is then looked up in the
	// mapping file; without a matching line it is logged and left closed.
	void SDLInput::ConnectController(std::int32_t deviceIndex)
	{
		if (SDL_IsGameController(deviceIndex))
			VEK_LOG_INFO("Connected XInput or pre-mapped joystick");
		else
		{
			SDL_Joystick* joystick = SDL_JoystickOpen(deviceIndex);
			if (!joystick)
			{
				VEK_LOG_WARNING("Failed to open connected joystick");
				return;
			}
			const std::string name = JoystickName(joystick);
			const std::string guid = GuidString(SDL_JoystickGetGUID(joystick));
			// Name and GUID are already copied into strings, so nothing below depends on this
			// handle.
			SDL_JoystickClose(joystick);
			const std::string* mapping = nullptr;
			if (gamepadMappings_)
			{
				for (const std::string& line : gamepadMappings_->GetLines())
				{
					// A mapping line starts with the GUID it is for, and the first matching line
					// wins. A line shorter than the GUID simply does not match.
					if (line.compare(0, guid.size(), guid) == 0)
					{
						mapping = &line;
						break;
					}
				}
			}
			if (!mapping)
			{
				VEK_LOG_INFO("Connected unrecognized joystick " << guid << " (" << name << ")");
				return;
			}
			VEK_LOG_INFO("Connected joystick " << guid << " (" << name << ") with mapping " << *mapping);
			// Has to come before the open below: SDL opens a joystick as a game controller only
			// when it has a mapping for it.
			SDL_GameControllerAddMapping(mapping->c_str());
		}

		SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
		if (!controller)
		{
			VEK_LOG_WARNING("Failed to open game controller");
			return;
		}
		// This joystick belongs to the controller and is not closed on its own.
		SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller);
		if (!joystick)
		{
			VEK_LOG_WARNING("Failed to get underlying joystick for gamepad");
			SDL_GameControllerClose(controller);
			return;
		}
		ControllerRecord record;
		record.name = JoystickName(joystick);
		record.controller = controller;
		record.flavor = GetFlavorForGuid(GuidString(SDL_JoystickGetGUID(joystick)));
		// Drops any older SDL error, so that one left after the haptic calls comes from them. A
		// failure there is no reason to refuse the pad.
		SDL_ClearError();
		record.haptic = SDL_HapticOpenFromJoystick(joystick);
		// A device that cannot play a simple rumble is given up, and the null handle makes Rumble
		// drive the controller's motors instead.
		if (record.haptic && SDL_HapticRumbleInit(record.haptic) != 0)
		{
			SDL_HapticClose(record.haptic);
			record.haptic = nullptr;
		}
		// The device index can change as devices come and go; the instance id stays the same for
		// as long as the device is connected, so it is the key.
		const std::int32_t instanceId = SDL_JoystickInstanceID(joystick);
		const auto existing = controllers_.find(instanceId);
		if (existing != controllers_.end())
		{
			// The same device reported twice: keep one handle of it.
			if (existing->second.haptic)
				SDL_HapticClose(existing->second.haptic);
			// SDL counts the opens of a device, so this gives back the earlier open and the handle
			// in the new record stays valid.
			SDL_GameControllerClose(existing->second.controller);
			controllers_.erase(existing);
		}
		controllers_.emplace(instanceId, std::move(record));
		// A new pad is the rumble target until a button is pressed on another one.
		lastController_ = instanceId;
		FireSystemEvent(&SystemEvents::controllerAttached);
	}

	void SDLInput::RemoveController(std::int32_t instanceId)
	{
		const auto found = controllers_.find(instanceId);
		// Happens for joysticks that were never opened as controllers, for instance those without
		// a mapping.
		if (found == controllers_.end())
		{
			VEK_LOG_INFO("Mystery gamepad detached");
			return;
		}
		if (found->second.haptic)
			SDL_HapticClose(found->second.haptic);
		SDL_GameControllerClose(found->second.controller);
		// lastController_ may still hold this id. Rumble then finds no record and does nothing
		// until a button press or a new connection names another pad.
		controllers_.erase(found);
		FireSystemEvent(&SystemEvents::controllerDetached);
	}

	// One input step, in a fixed order: releases held back earlier, then what is held now, then
	// the axes, then the handler's own update, which has to see all of them. The lists of presses
	// and releases move on only after that.
	void SDLInput::Update(float step)
	{
		for (const ButtonEnum button : dueReleases_)
			HandleButton(button, false);
		dueReleases_.clear();
		int keyCount = 0;
		const Uint8* keys = SDL_GetKeyboardState(&keyCount);
		// SDL's array and the button table may differ in length, so the shorter one sets the
		// limit.
		for (int scancode = 0; keys && scancode < std::min(keyCount, ScancodeCount); ++scancode)
		{
			if (!keys[scancode])
				continue;
			const ButtonEnum button = GetButtonForScancode(scancode);
			if (button != Button_None)
				inputHandler_->ButtonHeld(button);
		}

		if (focused_)
		{
			static constexpr StickAxes Sticks[] = {
				{SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, Gamepad_AnalogueLeftX, Gamepad_AnalogueLeftY},
				{SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY, Gamepad_AnalogueRightX,
					Gamepad_AnalogueRightY},
			};
			for (const auto& [id, record] : controllers_)
			{
				SDL_GameController* controller = record.controller;
				// A pad can be unplugged before its removal event has been handled; its record
				// still exists then but is not polled.
				if (!SDL_GameControllerGetAttached(controller))
					continue;
				for (std::int32_t button = SDL_CONTROLLER_BUTTON_A; button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
					 ++button)
				{
					if (SDL_GameControllerGetButton(controller, static_cast<SDL_GameControllerButton>(button)))
						inputHandler_->ButtonHeld(GetButtonForControllerButton(button));
				}
				// SDL's raw values run from -32768 to 32767 for sticks and from 0 to 32767 for
				// triggers, before the scaling.
				const auto axis = [controller](SDL_GameControllerAxis which) {
					return static_cast<float>(SDL_GameControllerGetAxis(controller, which)) * AxisScale;
				};
				for (const StickAxes& stick : Sticks)
					ApplyFlavorIf(inputHandler_->SetStick(stick.xAxis, axis(stick.x), stick.yAxis, axis(stick.y)),
						record.flavor);
				ApplyFlavorIf(inputHandler_->SetAxis(Gamepad_TriggerLeft, axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT)),
					record.flavor);
				ApplyFlavorIf(inputHandler_->SetAxis(Gamepad_TriggerRight, axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT)),
					record.flavor);
			}

			const Uint32 mouseButtons = SDL_GetMouseState(nullptr, nullptr);
			static constexpr std::int32_t PolledMouseButtons[] = {
				SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1, SDL_BUTTON_X2};
			for (std::int32_t button : PolledMouseButtons)
			{
				// SDL_BUTTON turns a button number into its bit in the state: the right button,
				// number 3, is the bit with value 4.
				if (mouseButtons & SDL_BUTTON(button))
					inputHandler_->ButtonHeld(GetButtonForMouseButton(button));
			}
		}

		inputHandler_->SetAxis(Mouse_Hover, 1.0f);
		const std::vector<Viewport>& viewports = GetViewports();
		if (!viewports.empty())
		{
			// The pointer in the margin layout of the view that pointer input
			// refers to, which is always view 0.
			const Viewport& view = viewports[0];
			const float left = static_cast<float>(view.pixelX);
			const float top = static_cast<float>(view.pixelY);
			const float width = static_cast<float>(view.pixelWidth);
			const float height = static_cast<float>(view.pixelHeight);
			// A view without an area would mean a division by zero; the pointer axes are then not
			// set in this update.
			if (width > 0.0f && height > 0.0f)
			{
				// A pointer outside the view counts as lying on its nearest edge, which keeps the
				// result inside the margin rectangle.
				const float x = std::clamp(mouseX_, left, left + width);
				const float y = std::clamp(mouseY_, top, top + height);
				const fpRect& logical = view.marginRect;
				// Scales the pixel position by its share of the view. With the view at pixel 100
				// and 800 wide, and a margin rectangle from -160 and 1600 wide, a pointer at 300
				// is a quarter of the way across: -160 + 0.25 * 1600 = 240.
				inputHandler_->SetAxis(Mouse_X, logical.x + (x - left) / width * logical.width);
				inputHandler_->SetAxis(Mouse_Y, logical.y + (y - top) / height * logical.height);
			}
		}
		// Mouse motion, buttons and the wheel set this timer back to its full length; it stops at
		// 0.
		mouseIdleTimer_ = std::max(mouseIdleTimer_ - step, 0.0f);

		inputHandler_->Update(step);
		// The handler has now seen these presses, so a release arriving from here on is passed on
		// at once.
		unseenPresses_.clear();
		// dueReleases_ was emptied at the start of this update, so the swap hands over the waiting
		// releases and leaves an empty list for new ones.
		dueReleases_.swap(heldBackReleases_);
		// A wheel notch counts for the one update after it.
		inputHandler_->SetAxis(Mouse_Wheel, 0.0f);
	}

	// Plays on the last used controller only, and does nothing when it is gone.
	void SDLInput::Rumble(float strength, float seconds)
	{
		if (controllers_.empty())
			return;
		const auto found = controllers_.find(lastController_);
		if (found == controllers_.end())
			return;
		// A negative time counts as 0 and fractions of a millisecond are dropped: 0.25 seconds
		// gives 250.
		const Uint32 milliseconds = static_cast<Uint32>(std::max(seconds, 0.0f) * 1000.0f);
		const float clamped = std::clamp(strength, 0.0f, 1.0f);
		if (found->second.haptic)
		{
			SDL_HapticRumblePlay(found->second.haptic, clamped, milliseconds);
			return;
		}
		// Most controllers have no haptic device of their own any more: their
		// motors are driven through the controller itself.
		const Uint16 motor = static_cast<Uint16>(clamped * 65535.0f);
		// Both motors get the same strength over the full 16-bit range: 0.5 becomes 32767.
		SDL_GameControllerRumble(found->second.controller, motor, motor, milliseconds);
	}

	// The one shared instance, created at the first call. It still needs Init before it is given
	// events or updates.
	SDLInput& GetSDLInput()
	{
		static SDLInput input;
		return input;
	}
}
