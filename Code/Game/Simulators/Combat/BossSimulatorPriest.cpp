/*
 * Runs the boss's phase script for one frame, then sets its target, its two ranged weapons, its
 * teleport and its bar. The steps run first and may enter the next phase, so the switches are
 * written afterwards, every frame. Outside a shielded phase the target is 0 and both weapons and
 * the teleport are off.
 */
#include "Game/Simulators/Combat/BossSimulator.h"

#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/BehaviorComponent.h"
#include "Game/Entities/BossPriestComponent.h"
#include "Game/Entities/TeleportComponent.h"
#include "Game/Simulators/Combat/BossSimulatorParts.h"
#include "Game/State/Persistent.h"

namespace vek
{
	using namespace BossParts;

	void BossSimulator::UpdatePriest(BossPriestComponent& priest, float dt)
	{
		const EntityId id = priest.GetEntityId();
		BossScript& script = priest.script;
		BossFightState& fight = priest.fight;
		// The switches follow the phase this update began in, so that the
		// tree keeps them while a phase's steps run.
		const bool barPhase = CurrentPhase(script).shielded;

		if (script.stepIndex != -1)
		{
			RunSteps(id, script, dt);
			if (script.stepIndex >= StepCount(script))
				EnterNextPhase(id, fight, script);
		}

		if (barPhase)
			AcquireTarget(fight);
		else
			fight.target = 0;
		if (priest.behavior)
			priest.behavior->registers[0] = fight.target;

		const bool easy = world.persistent && world.persistent->header.easyMode;
		// Unlike barPhase, this index is read after the steps, so it can already be that of a
		// phase just entered.
		const bool fast = script.phaseIndex == 2 && !easy;
		SetWeaponDisabled(priest.attack, GetNames().ranged, !barPhase || fast);
		SetWeaponDisabled(priest.attack, GetNames().rangedQuick, !barPhase || !fast);
		if (priest.owner)
			if (TeleportComponent* teleport = priest.owner->GetComponentIfPresent<TeleportComponent>())
				teleport->disabled = !barPhase;
		ShowBossBar(script, priest.health, barPhase);
	}
}
