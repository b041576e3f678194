#include "Game/Simulators/MovementSimulator.h"

namespace vek
{
	// The wisps' flight and their services come with their own code.
	void MovementSimulator::UpdateWisps(float) {}
	WispMovementComponent* MovementSimulator::WispDisappear(EntityId /*wisp*/) { return nullptr; }
	WispMovementComponent* MovementSimulator::SetWispTarget(EntityId /*wisp*/, EntityId /*target*/) { return nullptr; }
	void MovementSimulator::WispAppear(WispMovementComponent& /*wisp*/) {}
	void MovementSimulator::WispAppearAt(WispMovementComponent& /*wisp*/, const fpVector2& /*point*/) {}
	bool MovementSimulator::IsWispAtTarget(const WispMovementComponent& /*wisp*/) const { return false; }
	void MovementSimulator::SetWispLookAt(EntityId /*wisp*/, EntityId /*other*/) {}
}
