#include "Game/Entities/BossColossusComponent.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Common/Shared/Random.h"
#include "Game/Entities/ActorComponent.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Entities/VisualEffectComponent.h"

namespace vek
{
	namespace
	{
		constexpr int32_t CombatPhases = 5;
		constexpr int32_t StageCount = 4;

		// The shake, quake, flash and death burst that end each combat phase.
		void AppendStandardEnding(BossScriptPhase& phase)
		{
			AppendStep(phase, BossStepType::ShakeSprite, 1.5f, 14.0f);
			AppendStep(phase, BossStepType::Earthquake, "cam_shake_medium");
			AppendStep(phase, BossStepType::ScreenFlash, "colossus_boss_phase_change");
			Random& random = BossScriptRandom();
			AppendDeathBurst(phase, "effect_enemy_death_sentinel_boss", 70.0f, 0.75f, [&random] {
				return 0.15f + 0.15f * static_cast<float>(static_cast<double>(random.Next()) / 4294967295.0);
			});
		}

		void BuildScript(BossScript& script, const BossColossusComponentDefinition* definition, float cameraAmount)
		{
			static const BossPhase empty;
			AppendPhase(script).triggerSignal = InternString("start_boss");
			int32_t threshold = 0;
			for (int32_t i = 1; i <= CombatPhases; ++i)
			{
				const BossPhase& d = definition ? definition->GetPhase(i) : empty;
				BossScriptPhase& phase = AppendPhase(script);
				phase.shielded = true;
				phase.cameraSoftTargetAmount = cameraAmount;
				phase.shieldEffect = InternString("effect_colossus_boss_shield");
				phase.vulnerableTime = d.disabledTime;
				phase.shieldReturnLead = 1.0f;
				phase.shieldReturnAttack = InternString("shockwave");
				phase.vulnerableStartEffect = InternString("effect_colossus_boss_vulnerable_start");
				phase.vulnerableStartFlash = InternString("colossus_boss_vulnerable_start");
				threshold += d.damageTrigger;
				phase.damageThreshold = threshold;

				if (i == CombatPhases)
					AppendStep(phase, BossStepType::PlaySound, "boss_colossus_roar");
				AppendStandardEnding(phase);
				if (i == 1)
				{
					AppendStep(phase, BossStepType::RaiseSignal, "start_fight_proper");
					AppendStep(phase, BossStepType::Wait, 3.7f);
					AppendStep(phase, BossStepType::Attack, "shockwave");
				}
				else if (i == 4)
					AppendStep(phase, BossStepType::PlaySound, "boss_colossus_roar");
				else if (i == CombatPhases)
				{
					AppendStep(phase, BossStepType::ScreenFlash, "colossus_boss_phase_change");
					AppendStep(phase, BossStepType::ShakeSprite, 1.5f, 20.0f);
					AppendStep(phase, BossStepType::Earthquake, "cam_shake_large");
					AppendStep(phase, BossStepType::FadeOut, 1.5f);
					AppendStep(phase, BossStepType::Wait, 1.5f);
					AppendStep(phase, BossStepType::RaiseSignal, "colossus_defeated");
				}
			}
			// Never left: no trigger, no threshold, no steps; the boss stays.
			AppendPhase(script);
		}
	}

	void BossColossusComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		attack = system.GetComponent<AttackComponent>(id);
		health = system.GetComponent<HealthComponent>(id);
		physics = system.GetComponent<PhysicsComponent>(id);
		visualEffect = system.GetComponent<VisualEffectComponent>(id);
		rigidCharacter = system.GetComponent<RigidCharacterComponent>(id);
		actor = system.GetComponent<ActorComponent>(id);
		fight.vulnerableArmor = InternString("colossus");
		script.phases.clear();
		BuildScript(script, definition, CurrentBossCameraAmount(false));
	}

	void BossColossusComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		WriteBossScriptProgress(out, script);
		WriteBossFightState(out, fight);
		out.WriteSignedVarint(stage);
		out.WriteRaw4(cycleStartHealth);
		out.WriteRaw8(actionPoint);
		out.WriteRaw8(moveTarget);
		out.WriteRaw8(aimPoint);
		out.WriteRaw4(cooldown);
		out.WriteRaw4(randomAction);
		out.WriteRaw4(countdown);
		out.WriteRaw4(actionDelay);
	}

	void BossColossusComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		ReadBossScriptProgress(in, script);
		ReadBossFightState(in, fight);
		in.ReadEnum(stage, StageCount);
		in.ReadRaw4(cycleStartHealth);
		in.ReadRaw8(actionPoint);
		in.ReadRaw8(moveTarget);
		in.ReadRaw8(aimPoint);
		in.ReadRaw4(cooldown);
		in.ReadRaw4(randomAction);
		in.ReadRaw4(countdown);
		in.ReadRaw4(actionDelay);
	}
}
