#include "Game/Simulators/PlayerSimulator.h"

namespace vek
{
	// The damage rules and the death sequence come with their own code.
	void PlayerSimulator::OnPlayerDied(const GameEvents::PlayerCauseOfDeath& /*cause*/) {}
	void PlayerSimulator::UpdateDeathSequence() {}
	void PlayerSimulator::HandleDeathSkipInput(UserInput& /*input*/) {}
	bool PlayerSimulator::CanUseTownPortal(bool /*ignoreChargeTime*/) const { return false; }
}
