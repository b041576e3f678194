#pragma once

#include <memory>

namespace vek
{
	class IInputHandler;
	class IRumblePlayer;

	// What the platform layer made before the system starts: the input
	// handler and the rumble player. Both are owned by the platform's own
	// shared pointers; this holder only points at them. The platform creates
	// one and publishes it in Current; System::Init copies that pointer and
	// reaches both services through it until System::Deinit lets go.
	class PlatformComponents
	{
	public:
		PlatformComponents(IInputHandler* inputHandler, IRumblePlayer* rumblePlayer)
			: inputHandler(inputHandler), rumblePlayer(rumblePlayer)
		{
		}
		virtual ~PlatformComponents() = default;

		IInputHandler* inputHandler = nullptr;
		IRumblePlayer* rumblePlayer = nullptr;

		// The platform's holder; empty until the platform publishes one.
		inline static std::shared_ptr<PlatformComponents> Current;
	};
}
