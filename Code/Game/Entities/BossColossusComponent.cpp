/*
 * Builds the Colossus boss's fight script and saves and restores how far the fight has got. Bind
 * looks up the components on the same entity, gets a shape from ShapeFor, which runs BuildShape
 * only when no live shape has the same key, draws this boss's burst waits and hands both to
 * script.phases. The phases are made from them later, on first access. The saved data holds
 * indices and state but no phases, so a load needs Bind to have set up the script first.
 */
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

#include <array>
#include <bit>
#include <utility>

namespace vek
{
	namespace
	{
		// The script has two phases more, the opening wait at index 0 and the closing one at index
		// 6, so combat phase i sits at script index i.
		constexpr int32_t CombatPhases = 5;
		constexpr int32_t StageCount = 4;

		float DrawBurstWait(Random& random)
		{
			// A full 32-bit draw maps to 0 to 1, so a wait lies between 0.15 and 0.3 seconds. The
			// division is in double because a float can't hold 4294967295 exactly.
			return 0.15f + 0.15f * static_cast<float>(static_cast<double>(random.Next()) / 4294967295.0);
		}

		// The shake, quake, flash and death burst that end each combat phase,
		// the shape's last.
		void AppendStandardEnding(BossScriptShape& shape)
		{
			BossScriptPhase& phase = shape.phases.back();
			AppendStep(phase, BossStepType::ShakeSprite, 1.5f, 14.0f);
			AppendStep(phase, BossStepType::Earthquake, "cam_shake_medium");
			AppendStep(phase, BossStepType::ScreenFlash, "colossus_boss_phase_change");
			// The burst is recorded at the phase's current step count, so steps the caller appends
			// afterwards play after it.
			AppendDeathBurst(shape, "effect_enemy_death_sentinel_boss", 70.0f, 0.75f, &DrawBurstWait);
		}

		// What the shape is built from: the camera amount, then each combat
		// phase's window and damage trigger from the definition, as bits.
		using ShapeKey = std::array<uint32_t, 1 + 2 * CombatPhases>;

		const BossPhase& CombatPhase(const BossColossusComponentDefinition* definition, int32_t i)
		{
			// Static because a reference to it is returned; it stands in for each phase when there
			// is no definition.
			static const BossPhase empty;
			return definition ? definition->GetPhase(i) : empty;
		}

		BossScriptShape BuildShape(const BossColossusComponentDefinition* definition, float cameraAmount)
		{
			BossScriptShape shape;
			AppendPhase(shape).triggerSignal = InternString("start_boss");
			int32_t threshold = 0;
			for (int32_t i = 1; i <= CombatPhases; ++i)
			{
				const BossPhase& d = CombatPhase(definition, i);
				BossScriptPhase& phase = AppendPhase(shape);
				phase.shielded = true;
				phase.cameraSoftTargetAmount = cameraAmount;
				phase.shieldEffect = InternString("effect_colossus_boss_shield");
				phase.vulnerableTime = d.disabledTime;
				phase.shieldReturnLead = 1.0f;
				phase.shieldReturnAttack = InternString("shockwave");
				phase.vulnerableStartEffect = InternString("effect_colossus_boss_vulnerable_start");
				phase.vulnerableStartFlash = InternString("colossus_boss_vulnerable_start");
				// Thresholds count total damage, so the triggers are summed: 10, 20 and 30 give
				// 10, 30 and 60. A trigger of 0 repeats the threshold before it.
				threshold += d.damageTrigger;
				phase.damageThreshold = threshold;

				if (i == CombatPhases)
					AppendStep(phase, BossStepType::PlaySound, "boss_colossus_roar");
				// This appends no phase, so the reference phase stays valid for the steps added
				// below.
				AppendStandardEnding(shape);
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
					// FadeOut completes in the update that starts it, so this wait of the same
					// length holds the signal back until the fade is over.
					AppendStep(phase, BossStepType::Wait, 1.5f);
					AppendStep(phase, BossStepType::RaiseSignal, "colossus_defeated");
				}
			}
			// Never left: no trigger, no threshold, no steps; the boss stays.
			AppendPhase(shape);
			return shape;
		}

		std::shared_ptr<const BossScriptShape> ShapeFor(
			const BossColossusComponentDefinition* definition, float cameraAmount)
		{
			// Comparing bits lets a NaN match itself, where a float comparison would miss and
			// build a new shape each time. The key must cover every value BuildShape reads, or
			// bosses with different values would share one shape.
			ShapeKey key{std::bit_cast<uint32_t>(cameraAmount)};
			for (int32_t i = 1; i <= CombatPhases; ++i)
			{
				const BossPhase& d = CombatPhase(definition, i);
				// Phase 1 fills slots 1 and 2, phase 5 slots 9 and 10; slot 0 is the camera
				// amount.
				key[static_cast<std::size_t>(2 * i - 1)] = std::bit_cast<uint32_t>(d.disabledTime);
				key[static_cast<std::size_t>(2 * i)] = static_cast<uint32_t>(d.damageTrigger);
			}
			static BossScriptShapes<ShapeKey> shapes;
			return shapes.Get(key, [&] { return BuildShape(definition, cameraAmount); });
		}
	}

	void BossColossusComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		// The definition member comes from the base class, so the base Bind goes before ShapeFor
		// reads it.
		EntityComponent::Bind(id, record, system);
		attack = system.GetComponent<AttackComponent>(id);
		health = system.GetComponent<HealthComponent>(id);
		physics = system.GetComponent<PhysicsComponent>(id);
		visualEffect = system.GetComponent<VisualEffectComponent>(id);
		rigidCharacter = system.GetComponent<RigidCharacterComponent>(id);
		actor = system.GetComponent<ActorComponent>(id);
		fight.vulnerableArmor = InternString("colossus");
		std::shared_ptr<const BossScriptShape> shape = ShapeFor(definition, CurrentBossCameraAmount(false));
		// Drawing here rather than on first access keeps the generator's sequence independent of
		// when the phases are built. It also has to come before the move below, which empties
		// shape.
		std::vector<float> waits = DrawBossScriptWaits(*shape, BossScriptRandom());
		script.phases = BossPhases(std::move(shape), std::move(waits));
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
		// The record includes vulnerableArmor, so the saved armour replaces the one Bind set.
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
