#include "Game/Simulators/PlayerSimulator.h"

namespace vek
{
	// The lamp light comes with its own code.
	void PlayerSimulator::UpdateLight(const UpdateContext& /*time*/) {}
}
