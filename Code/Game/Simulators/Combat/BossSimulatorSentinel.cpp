/*
 * Drives a boss that alternates between an idle stage, where it attacks, opens a vulnerable window
 * and drifts on sine waves, and a scripted stage, where steps run until the next phase begins. A
 * stepIndex of -1 selects the idle stage. The shield effect is updated first, and the animation
 * input and bar are written last from the phase seen at the start.
 */
#include "Game/Simulators/Combat/BossSimulator.h"

#include "Common/EntitySystem/Entity.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/BossSentinelComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Simulators/Combat/BossSimulatorParts.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/Presentation/AnimationSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"

#include <cmath>
#include <numbers>

namespace vek
{
	using namespace BossParts;

	void BossSimulator::UpdateSentinel(BossSentinelComponent& sentinel, float dt)
	{
		const EntityId id = sentinel.GetEntityId();
		BossScript& script = sentinel.script;
		BossFightState& fight = sentinel.fight;
		// The input and the bar follow the phase this update began in.
		const bool barPhase = CurrentPhase(script).shielded;

		UpdateShieldEffect(id, fight, script, dt);
		if (script.stepIndex == -1)
		{
			const BossScriptPhase& phase = CurrentPhase(script);
			const bool attacking = sentinel.attack && sentinel.attack->IsAttacking();
			if (phase.shielded && PlayerAlive(DeathHealth) && !attacking)
			{
				// With a limit of 3, three started attacks raise the count to 3 and the next pass
				// goes to the window instead. A limit of 0 never opens the window and counts
				// nothing.
				if (phase.attacksBeforeVulnerable != 0 && sentinel.attackCount >= phase.attacksBeforeVulnerable)
					UpdateVulnerableWindow(id, fight, script, dt);
				else if (StartPhaseAttack(fight, id, script) && phase.attacksBeforeVulnerable > 0)
					++sentinel.attackCount;
			}
			// Fetched afresh, because the calls above take the script by reference.
			const BossScriptPhase& now = CurrentPhase(script);
			if (now.hoverAmplitude.x != 0.0f || now.hoverAmplitude.y != 0.0f)
			{
				sentinel.hoverTime += dt;
				// With frequency 2 and the entry time of pi/4, the sine is 1, so vx equals the
				// whole amplitude.
				const float vx = std::sin(now.hoverFrequency.x * sentinel.hoverTime) * now.hoverAmplitude.x;
				const float vy = std::sin(now.hoverFrequency.y * sentinel.hoverTime) * now.hoverAmplitude.y;
				if (sentinel.physics && sentinel.physics->physicalObject)
					collection.GetPhysicsSimulator().SetVelocity({vx, vy}, *sentinel.physics);
				AnimationSimulator& animation = collection.GetAnimationSimulator();
				animation.SetEntityInput(id, GetNames().moveLeft, vx < 0.0f);
				animation.SetEntityInput(id, GetNames().moveRight, vx > 0.0f);
			}
		}
		else
		{
			RunSteps(id, script, dt);
			if (script.stepIndex >= StepCount(script))
				SentinelEnterNextPhase(sentinel);
		}
		collection.GetAnimationSimulator().SetEntityInput(id, GetNames().vulnerable, !fight.shieldOn && barPhase);
		ShowBossBar(script, sentinel.health, barPhase);
	}

	void BossSimulator::SentinelEnterNextPhase(BossSentinelComponent& sentinel)
	{
		const EntityId id = sentinel.GetEntityId();
		BossScript& script = sentinel.script;
		const int32_t before = script.phaseIndex;
		EnterNextPhase(id, sentinel.fight, script);
		// Refused while the player is dead: nothing of the new phase yet.
		if (script.phaseIndex == before || !FightRuns(script))
			return;
		const BossScriptPhase& phase = CurrentPhase(script);
		// The drift starts at full speed to the right.
		if (phase.hoverFrequency.x > 0.0f)
			sentinel.hoverTime = (std::numbers::pi_v<float> / 2.0f) / phase.hoverFrequency.x;
		PhysicsComponent* physics = sentinel.physics;
		if (physics && physics->definition && physics->physicalObject)
		{
			// The margin is applied to the definition's rectangle, not the current one, so phases
			// do not add up. With x 10, width 100 and margin 20, the result is x -10, width 140.
			const fpRect& bounds = physics->definition->bounds;
			const fpVector2& margin = phase.boundsMargin;
			collection.GetPhysicsSimulator().SetBounds({bounds.x - margin.x, bounds.y - margin.y,
				bounds.width + 2.0f * margin.x, bounds.height + 2.0f * margin.y}, *physics);
		}
	}
}
