#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Entities/BossScript.h"

#include <cstdint>

namespace vek
{
	class AttackComponent;
	class HealthComponent;
	class PhysicsComponent;
	class VisualEffectComponent;

	// The Sentinel boss: its fight script, built when it is added, and the
	// state of its attack-and-window cycle and hovering. Bind empties and
	// rebuilds the phases (a second Add never appends another copy; the
	// indices keep their values), sets vulnerableArmor to "default", takes
	// the combat phases' camera amount from the current constants' "Camera"
	// values at that moment and draws the death burst's waits from the
	// program's generator, so two creations may differ in phase 4's steps.
	//
	// Snapshot data, at every save kind: the script's progress record, the
	// fight-state record (BossScript.h), hit as a bool byte, attackCount and
	// hoverTime as 4 raw bytes each. A bad version, a bool byte above 1 or
	// data ending early throws InputArchive::CorruptData.
	class BossSentinelComponent : public EntityComponent<BossSentinelComponent>
	{
	public:
		AttackComponent* attack = nullptr;
		HealthComponent* health = nullptr;
		PhysicsComponent* physics = nullptr;
		VisualEffectComponent* visualEffect = nullptr;
		BossScript script;
		BossFightState fight;
		// The boss took damage in this cycle: the shield's return and the end
		// of the window come 3 seconds later. Cleared when a cycle starts.
		bool hit = false;
		// Attacks made with the phase's weapon in the current cycle.
		int32_t attackCount = 0;
		// The hover clock, in seconds.
		float hoverTime = 0.0f;

		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
