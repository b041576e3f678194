#include "Game/Simulators/PlayerSimulator.h"

namespace vek
{
	// The debug and cheat switches come with their own code.
	void PlayerSimulator::ProcessDebugSwitches() {}
}
