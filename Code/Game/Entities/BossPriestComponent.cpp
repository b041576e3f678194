/*
 * Builds the Priest boss's script of four phases and saves and restores how far the fight has got.
 * Bind looks up the components on the same entity, fetches the shared shape for the current camera
 * amount and hands it to script.phases with an empty list of waits, as the shape has no death
 * bursts. The saved data is the progress and fight-state records alone, so a load needs Bind to
 * have set up the script first.
 */
#include "Game/Entities/BossPriestComponent.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/BehaviorComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/VisualEffectComponent.h"

#include <bit>

namespace vek
{
	namespace
	{
		BossScriptShape BuildShape(float cameraAmount)
		{
			BossScriptShape shape;
			// Each phase is filled before the next is appended.
			AppendPhase(shape).triggerSignal = InternString("start_boss");

			BossScriptPhase& first = AppendPhase(shape);
			first.shielded = true;
			first.cameraSoftTargetAmount = cameraAmount;
			first.damageThreshold = 10;
			AppendStep(first, BossStepType::DropOrbs, int32_t(4));
			AppendStep(first, BossStepType::Earthquake, "cam_shake_large_short");
			AppendStep(first, BossStepType::ScreenFlash, "priest_boss_phase_change");
			AppendStep(first, BossStepType::RaiseSignal, "phase1_done");
			// Copied out because the next AppendPhase may reallocate the phases and leave first
			// dangling.
			const int32_t firstThreshold = first.damageThreshold;

			// Ended only by the player's own damage.
			BossScriptPhase& second = AppendPhase(shape);
			second.shielded = true;
			second.playerDamageOnly = true;
			second.cameraSoftTargetAmount = cameraAmount;
			// The threshold counts all damage since full health, so this phase ends at 10 + 6 =
			// 16, six points after the first.
			second.damageThreshold = firstThreshold + 6;
			AppendStep(second, BossStepType::Earthquake, "cam_shake_large_short");
			AppendStep(second, BossStepType::ScreenFlash, "priest_boss_phase_change");
			AppendStep(second, BossStepType::TeleportToSafeSpot);
			AppendStep(second, BossStepType::RaiseSignal, "phase2_done");

			BossScriptPhase& last = AppendPhase(shape);
			// With no damage threshold set, this signal alone starts the closing steps.
			last.triggerSignal = InternString("end_boss");
			AppendStep(last, BossStepType::UnlockAchievement, "ach_defeat_priest");
			AppendStep(last, BossStepType::Earthquake, "cam_shake_medium");
			AppendStep(last, BossStepType::RaiseSignal, "boss_defeated");
			return shape;
		}

		// By the camera amount's bits, the only value the shape is built from.
		std::shared_ptr<const BossScriptShape> ShapeFor(float cameraAmount)
		{
			static BossScriptShapes<uint32_t> shapes;
			// The build runs inside Get or not at all, so capturing cameraAmount by reference is
			// enough. A shape lives as long as some boss still holds it.
			return shapes.Get(std::bit_cast<uint32_t>(cameraAmount), [&] { return BuildShape(cameraAmount); });
		}
	}

	void BossPriestComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		attack = system.GetComponent<AttackComponent>(id);
		health = system.GetComponent<HealthComponent>(id);
		physics = system.GetComponent<PhysicsComponent>(id);
		visualEffect = system.GetComponent<VisualEffectComponent>(id);
		behavior = system.GetComponent<BehaviorComponent>(id);
		fight.vulnerableArmor = mapped_const_string_ref();
		// Nothing in the Priest's script is drawn.
		script.phases = BossPhases(ShapeFor(CurrentBossCameraAmount(false)), {});
	}

	void BossPriestComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		WriteBossScriptProgress(out, script);
		WriteBossFightState(out, fight);
	}

	void BossPriestComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		// Neither record stores its length, so they must be read in the order SaveData writes
		// them.
		ReadBossScriptProgress(in, script);
		ReadBossFightState(in, fight);
	}
}
