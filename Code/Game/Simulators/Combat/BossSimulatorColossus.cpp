#include "Game/Simulators/Combat/BossSimulator.h"

#include "Game/Entities/BossColossusComponent.h"

namespace vek
{
	// The Colossus's own fight: its update and its shares of the damage, the
	// window, the cycle and its arrival. Until it is written the Colossus only
	// walks its script through signals, like the other bosses.

	void BossSimulator::UpdateColossus(BossColossusComponent&, float) {}

	void BossSimulator::OnColossusDamaged(BossColossusComponent&, const DamageRequest&, bool) {}

	void BossSimulator::GrowColossusWindow(BossColossusComponent&, float&, float&) {}

	void BossSimulator::EndColossusWindow(BossColossusComponent&, bool) {}

	void BossSimulator::ResetColossusCycle(BossColossusComponent&, bool) {}

	void BossSimulator::PrepareColossus(BossColossusComponent&) {}
}
