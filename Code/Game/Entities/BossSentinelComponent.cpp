/*
 * Builds the boss's fight as six phases: two that wait for signals, three shielded ones with
 * damage thresholds of 5, 10 and 15, and a last one that ends at 16. Bind fetches the shape for
 * the current camera amount, draws this boss's own waits for it and joins the two in
 * script.phases. SaveData and LoadData carry progress and fight state but not the phases, so Bind
 * must have built those before restored progress can be used.
 */
#include "Game/Entities/BossSentinelComponent.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Common/Shared/Random.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/VisualEffectComponent.h"

#include <bit>
#include <utility>

namespace vek
{
	namespace
	{
		// Phases 2 to 4 share all but their weapon, hovering and threshold.
		void SetCombatFields(BossScriptPhase& phase, float cameraAmount, const char* weapon, int32_t threshold)
		{
			phase.shielded = true;
			phase.cameraSoftTargetAmount = cameraAmount;
			phase.shieldEffect = InternString("effect_sentinel_boss_shield");
			phase.attackWeapon = InternString(weapon);
			phase.attacksBeforeVulnerable = 3;
			phase.vulnerableTime = 12.0f;
			phase.shieldDropDelay = 1.0f;
			phase.shieldReturnLead = 1.0f;
			phase.vulnerableStartEffect = InternString("effect_sentinel_boss_vulnerable_start");
			phase.damageThreshold = threshold;
		}

		// The steps that end phases 2 and 3, after phase 3's StopMotion.
		void AppendPhaseChange(BossScriptPhase& phase, const char* signal)
		{
			AppendStep(phase, BossStepType::ShakeSprite, 1.5f, 14.0f);
			AppendStep(phase, BossStepType::Earthquake, "cam_shake_medium");
			AppendStep(phase, BossStepType::Wait, 0.2f);
			AppendStep(phase, BossStepType::ScreenFlash, "sentinel_boss_phase_change");
			AppendStep(phase, BossStepType::Attack, "shockwave");
			AppendStep(phase, BossStepType::RaiseSignal, signal);
			AppendStep(phase, BossStepType::Wait, 1.0f);
		}

		// Handed over as a function because BuildShape has no generator: no drawn value enters the
		// shared shape.
		float DrawBurstWait(Random& random) { return random.NextRange(0.1f, 0.4f); }

		BossScriptShape BuildShape(float cameraAmount)
		{
			BossScriptShape shape;
			// Each phase is filled before the next is appended.
			AppendPhase(shape).triggerSignal = InternString("prepare_kill_worshipper");
			AppendStep(shape.phases.back(), BossStepType::Attack, "ranged_cutscene");

			// A gate alone: it has a trigger but no steps.
			AppendPhase(shape).triggerSignal = InternString("start_boss");

			// A reference into shape.phases, used only until the next AppendPhase, which may move
			// the phases.
			BossScriptPhase& first = AppendPhase(shape);
			SetCombatFields(first, cameraAmount, "ranged_phase1", 5);
			// The signal counts combat phases, so phase 2 raises "phase1_done".
			AppendPhaseChange(first, "phase1_done");

			BossScriptPhase& second = AppendPhase(shape);
			SetCombatFields(second, cameraAmount, "ranged_phase2", 10);
			second.hoverAmplitude = {20.0f, 0.0f};
			second.hoverFrequency = {1.0f, 1.3f};
			second.boundsMargin = {25.0f, 0.0f};
			// This phase hovers, so it is brought to rest before the shake; phase 2 sets no hover
			// and needs no such step.
			AppendStep(second, BossStepType::StopMotion);
			AppendPhaseChange(second, "phase2_done");

			BossScriptPhase& third = AppendPhase(shape);
			SetCombatFields(third, cameraAmount, "ranged_phase3", 15);
			third.hoverAmplitude = {200.0f, 0.0f};
			third.hoverFrequency = {1.0f, 1.3f};
			third.boundsMargin = {25.0f, 0.0f};
			AppendStep(third, BossStepType::ShakeSprite, 4.0f, 20.0f);
			AppendStep(third, BossStepType::Earthquake, "cam_shake_large");
			AppendStep(third, BossStepType::AnimationTrigger, "broken");
			// No distance: at the centre of the boss's bounds.
			AppendStep(third, BossStepType::SpawnNear, "effect_sentinel_boss_shockwave_small");
			AppendStep(third, BossStepType::Wait, 1.5f);
			AppendStep(third, BossStepType::SetVelocity, 300.0f, 0.2f);
			// Takes the shape rather than a phase, so it has to come while third is still the last
			// one appended.
			AppendDeathBurst(shape, "effect_enemy_death_sentinel_boss", 30.0f, 1.5f, &DrawBurstWait);
			AppendStep(third, BossStepType::RaiseSignal, "phase3_done");

			// No trigger and not shielded: only the damage ends the fight.
			BossScriptPhase& last = AppendPhase(shape);
			last.boundsMargin = {25.0f, 0.0f};
			last.damageThreshold = 16;
			AppendStep(last, BossStepType::UnlockAchievement, "ach_defeat_totem");
			return shape;
		}

		// By the camera amount's bits, the only value the shape is built from.
		std::shared_ptr<const BossScriptShape> ShapeFor(float cameraAmount)
		{
			static BossScriptShapes<uint32_t> shapes;
			// Bits are compared exactly: 0.0 and -0.0 are separate keys, and a NaN, which never
			// equals itself as a float, still finds its entry.
			return shapes.Get(std::bit_cast<uint32_t>(cameraAmount), [&] { return BuildShape(cameraAmount); });
		}
	}

	void BossSentinelComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		attack = system.GetComponent<AttackComponent>(id);
		health = system.GetComponent<HealthComponent>(id);
		physics = system.GetComponent<PhysicsComponent>(id);
		visualEffect = system.GetComponent<VisualEffectComponent>(id);
		fight.vulnerableArmor = InternString("default");
		std::shared_ptr<const BossScriptShape> shape = ShapeFor(CurrentBossCameraAmount(true));
		// Reads the shape, so it must come before the move below. The waits belong to this boss
		// alone, which lets the shape stay constant and shared.
		std::vector<float> waits = DrawBossScriptWaits(*shape, BossScriptRandom());
		script.phases = BossPhases(std::move(shape), std::move(waits));
	}

	void BossSentinelComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		WriteBossScriptProgress(out, script);
		WriteBossFightState(out, fight);
		out.WriteBool(hit);
		out.WriteRaw4(attackCount);
		out.WriteRaw4(hoverTime);
	}

	// The reads must keep SaveData's order. Each value is stored as it is read, so a hit byte of 2
	// throws with script and fight already replaced.
	void BossSentinelComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		ReadBossScriptProgress(in, script);
		ReadBossFightState(in, fight);
		hit = in.ReadBool();
		in.ReadRaw4(attackCount);
		in.ReadRaw4(hoverTime);
	}
}
