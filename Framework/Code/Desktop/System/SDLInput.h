#pragma once

#include "Common/Input/ButtonEnum.h"
#include "Common/Input/InputFlavor.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vek
{
	class ConfigFile;
	class InputContext;
	class InputHandler;

	// SDL's keyboard, mouse and game controllers turned into the input
	// handler's buttons and axes: events as they come, held buttons, sticks and
	// triggers polled once per update, controllers opened and closed as they
	// come and go (mapped from "gamepads.cfg" when SDL does not know them), and
	// the rumble of the controller used last. Main thread only.
	class SDLInput
	{
	public:
		// SDL scancodes 0 to 512 have a table entry each.
		static constexpr std::int32_t ScancodeCount = 513;
		static constexpr std::int32_t NoScancode = 512;
		// Mouse activity shows the full-screen cursor for this long.
		static constexpr float MouseIdleSeconds = 5.0f;
		static constexpr float AxisScale = 1.0f / 32767.0f;

		struct ControllerRecord
		{
			std::string name;
			SDL_GameController* controller = nullptr;
			SDL_Haptic* haptic = nullptr;  // none when the device has no rumble motor of its own
			InputFlavor flavor = InputFlavor_GamepadGeneric;
		};

		SDLInput() = default;
		// Closes the controllers still open.
		~SDLInput();
		SDLInput(const SDLInput&) = delete;
		SDLInput& operator=(const SDLInput&) = delete;

		// Keeps the input handler; gives it the keys' labels in the keyboard's
		// layout, the context "controls" from "controls.cfg" (pushed) and the
		// rumble output; loads "gamepads.cfg" with its defaults in "Controls".
		// With the debug tools the context "debug_controls" from the bundle's
		// "Controls/debug_controls.cfg" is pushed first, under "controls".
		void Init(const std::shared_ptr<InputHandler>& inputHandler);

		// One SDL event; true when it was used.
		bool HandleEvent(const SDL_Event& event);

		// The poll of one update: held keys always; controllers and held mouse
		// buttons only while focused; the pointer in view 0's margin layout;
		// then the input handler's update, after which the wheel is back at 0.
		void Update(float step);

		// The rumble output: the controller used last, if it is still there.
		void Rumble(float strength, float seconds);

		float GetMouseIdleTimer() const { return mouseIdleTimer_; }
		bool IsFocused() const { return focused_; }
		std::int32_t GetLastController() const { return lastController_; }
		const std::unordered_map<std::int32_t, ControllerRecord>& GetControllers() const { return controllers_; }

		// The key tables: Button_None for a scancode without a button,
		// NoScancode for a button without a key.
		static ButtonEnum GetButtonForScancode(std::int32_t scancode);
		static std::int32_t GetScancodeForButton(ButtonEnum button);
		// Controller button and mouse button numbers; Button_None for others.
		static ButtonEnum GetButtonForControllerButton(std::int32_t button);
		static ButtonEnum GetButtonForMouseButton(std::int32_t button);
		// The device family of a joystick GUID string; generic when unlisted.
		static InputFlavor GetFlavorForGuid(const std::string& guid);

	private:
		void ConnectController(std::int32_t deviceIndex);
		void RemoveController(std::int32_t instanceId);
		void HandleButton(ButtonEnum button, bool down);
		void ApplyFlavorIf(bool changed, InputFlavor flavor);

		std::shared_ptr<InputHandler> inputHandler_;
		std::shared_ptr<InputContext> controls_;
		std::shared_ptr<ConfigFile> gamepadMappings_;
		std::unordered_map<std::int32_t, ControllerRecord> controllers_;
		std::int32_t lastController_ = 0;
		bool focused_ = true;
		float mouseX_ = 0.0f;
		float mouseY_ = 0.0f;
		float mouseIdleTimer_ = 0.0f;
		// A click quicker than an update, its press and release between two
		// updates, is seen pressed in one update and released in the next, as
		// a slower click is: what is picked on release (a map's tube) needs
		// the press seen first. The presses no update has seen yet, the
		// releases held back behind them, and those the next update makes.
		std::vector<ButtonEnum> unseenPresses_;
		std::vector<ButtonEnum> heldBackReleases_;
		std::vector<ButtonEnum> dueReleases_;
	};

	// The program's SDL input layer.
	SDLInput& GetSDLInput();
}
