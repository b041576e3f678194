#pragma once

namespace vek
{
	struct UpdateContext;

	// The player of controller rumbles. The framework holds it, updates it
	// once per step and hands it on to the game's screens.
	class IRumblePlayer
	{
	public:
		virtual ~IRumblePlayer() = default;

		// Once per step that is not halted; nothing by default.
		virtual void Update(UpdateContext&) {}
	};
}
