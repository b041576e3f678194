#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/BossColossusComponentDefinition.h"
#include "Game/Entities/BossScript.h"

#include <array>
#include <cstdint>

namespace vek
{
	class ActorComponent;
	class AttackComponent;
	class HealthComponent;
	class PhysicsComponent;
	class RigidCharacterComponent;
	class VisualEffectComponent;

	// The Colossus boss: its fight script, whose windows and thresholds come
	// from the definition's phases, and the state of the action machine that
	// the boss simulation drives between phase changes. Bind empties and
	// rebuilds the phases (a second Add never appends another copy; the
	// indices keep their values), sets vulnerableArmor to "colossus", takes
	// the camera amount from the current constants' "Camera" values at that
	// moment and draws the death bursts' waits from the program's generator.
	// Combat phase i takes "DisabledTime" and "DamageTrigger" of the
	// definition's phase i (an empty phase past the list's end).
	//
	// Snapshot data, at every save kind: the script's progress record, the
	// fight-state record (BossScript.h), stage as a signed varint (0 to 3),
	// cycleStartHealth as 4 raw bytes, actionPoint, moveTarget and aimPoint
	// as 8 raw bytes each, then cooldown, randomAction, countdown and
	// actionDelay as 4 raw bytes each. The other action fields keep their
	// values over a load. A bad version, a stage outside 0 to 3 or data
	// ending early throws InputArchive::CorruptData.
	class BossColossusComponent : public EntityComponent<BossColossusComponent, BossColossusComponentDefinition>
	{
	public:
		AttackComponent* attack = nullptr;
		HealthComponent* health = nullptr;
		PhysicsComponent* physics = nullptr;
		VisualEffectComponent* visualEffect = nullptr;
		RigidCharacterComponent* rigidCharacter = nullptr;
		ActorComponent* actor = nullptr;
		BossScript script;
		BossFightState fight;
		// Stage of the action machine, 0 to 3: 0 when a phase or an attack
		// cycle starts, 1 once hit at the fight's start, 3 when the shield
		// returns; 2 the boss simulation sets.
		int32_t stage = 0;
		// The health when the current attack cycle started.
		float cycleStartHealth = 0.0f;
		std::array<bool, 4> actionFlags{};
		// An action held back for a later start; -1 for none.
		int32_t queuedAction = -1;
		// While set, the current action's per-update work is skipped.
		bool actionBusy = false;
		float actionValue = 0.0f;
		fpVector2 actionPoint{0.0f, 0.0f};
		// Where the current action moves the boss; (0, 0) for nowhere.
		fpVector2 moveTarget{0.0f, 0.0f};
		fpVector2 aimPoint{0.0f, 0.0f};
		float cooldown = 0.0f;
		// Repetitions and seconds of the current action.
		int32_t actionCount = 0;
		float actionTime = 0.0f;
		// A random index into the definition phase's action list, drawn at
		// each phase change.
		int32_t randomAction = 0;
		int32_t rushCount = 0;
		// A timer an action sets, idle while negative; countdownAction is set
		// with it.
		float countdown = -1.0f;
		int32_t countdownAction = -1;
		// Seconds before the next action step may run.
		float actionDelay = 0.0f;
		// Index in the current action list; -1 after a phase change.
		int32_t actionIndex = 0;
		// Set once the initial actions have run, after which the repeated
		// ones run.
		bool repeatActions = false;

		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
