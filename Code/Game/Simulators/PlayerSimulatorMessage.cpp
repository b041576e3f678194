#include "Game/Simulators/PlayerSimulator.h"

namespace vek
{
	// The message presentation comes with its own code.
	void PlayerSimulator::StartZevivavMessage(mapped_const_string_ref /*name*/) {}
	void PlayerSimulator::UpdateZevivavMessage(float /*dt*/) {}
}
