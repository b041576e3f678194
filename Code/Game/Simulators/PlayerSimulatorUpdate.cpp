#include "Game/Simulators/PlayerSimulator.h"

namespace vek
{
	// The per-frame update comes with its own code.
	void PlayerSimulator::Update(const UpdateContext& /*time*/) {}
}
