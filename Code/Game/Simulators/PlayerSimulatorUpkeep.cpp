#include "Game/Simulators/PlayerSimulator.h"

namespace vek
{
	// The hook, carrying, door-exit and teleport upkeep come with their own code.
	void PlayerSimulator::UpdateHook() {}
	void PlayerSimulator::UpdateHookRopeOrigin(float /*interpolation*/) {}
	void PlayerSimulator::UpdateExitDoorSequence(float /*dt*/) {}
	void PlayerSimulator::UpdateTeleportSequence(float /*dt*/) {}
	bool PlayerSimulator::StartCarry(
		mapped_const_string_ref /*attachment*/, mapped_const_string_ref /*character*/, mapped_const_string_ref /*input*/)
	{
		return false;
	}
	void PlayerSimulator::StopCarry() {}
	void PlayerSimulator::UpdateCarryAnimation() {}
}
