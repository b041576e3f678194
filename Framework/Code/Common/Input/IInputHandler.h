#pragma once

#include "Common/Input/ButtonEnum.h"
#include "Common/Input/InputFlavor.h"
#include "Common/Shared/Event.h"

#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class InputContext;
	struct UserInput;

	// What screens and game states need of the input handler: their contexts,
	// the button labels for prompts, and the two events. Tests of those users
	// put a fake of their own behind it.
	class IInputHandler
	{
	public:
		using InputEvent = Event<UserInput&>;
		using ButtonEvent = Event<ButtonEnum>;

		IInputHandler() = default;
		IInputHandler(const IInputHandler&) = delete;
		IInputHandler& operator=(const IInputHandler&) = delete;
		virtual ~IInputHandler() = default;

		// Registers the context under its name, replacing one of the same name;
		// the stack stays as it is.
		virtual void AddContext(const std::shared_ptr<InputContext>& context) = 0;
		// Puts the registered context of that name on top of the stack; one
		// context may stand on it more than once.
		virtual void PushContext(const std::string& name) = 0;
		// Takes the topmost entry of exactly that name off the stack, if any.
		virtual void PopContext(const std::string& name) = 0;
		// The registered context of that name, null when there is none.
		virtual std::shared_ptr<InputContext> GetContext(const std::string& name) const = 0;
		// The active contexts, bottom first.
		virtual const std::vector<std::shared_ptr<InputContext>>& GetContextStack() const = 0;
		// The platform's label of a button, by its name exactly as ButtonName
		// spells it; false when the platform gave none.
		virtual bool GetButtonDisplayName(const std::string& buttonName, std::string& text) const = 0;
		// The device family of the latest input; prompts compare it with the
		// family their glyphs were made for. A fake without devices is a
		// keyboard.
		virtual InputFlavor GetInputFlavor() const { return InputFlavor_MouseAndKeyboard; }
		// The buttons held now act no more until they are let go: their holds,
		// repeats and releases reach nobody, and their next press is a press
		// again. A screen that ends on a press calls it, so that the rest of
		// the press does not act on the screen after it. A fake may ignore it.
		virtual void ConsumeHeldButtons() {}
		// Fired once per update with the record of that update.
		virtual InputEvent& GetInputEvent() = 0;
		// Fired with every digital press and with every poll that finds a
		// virtual button above its threshold.
		virtual ButtonEvent& GetButtonEvent() = 0;
	};
}
