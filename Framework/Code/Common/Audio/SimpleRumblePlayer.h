#pragma once

#include "Common/Audio/IRumblePlayer.h"

#include <memory>

namespace vek
{
	class InputHandler;

	// The program's rumble player: its rumbles go out through the input
	// handler, which sends them to the controller used last. Until the rumble
	// definitions are played it only keeps the handler.
	class SimpleRumblePlayer : public IRumblePlayer
	{
	public:
		explicit SimpleRumblePlayer(std::shared_ptr<InputHandler> inputHandler) : inputHandler_(std::move(inputHandler))
		{
		}

		const std::shared_ptr<InputHandler>& GetInputHandler() const { return inputHandler_; }

	private:
		std::shared_ptr<InputHandler> inputHandler_;
	};
}
