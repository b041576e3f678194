#pragma once

namespace vek
{
	// The player of controller rumbles. The framework only holds it and hands
	// it on to the game's screens.
	class IRumblePlayer
	{
	public:
		virtual ~IRumblePlayer() = default;
	};
}
