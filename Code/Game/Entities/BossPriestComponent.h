#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Entities/BossScript.h"

namespace vek
{
	class AttackComponent;
	class BehaviorComponent;
	class HealthComponent;
	class PhysicsComponent;
	class VisualEffectComponent;

	// The Priest boss, which moves and attacks through its behaviour; its
	// script only decides when the fight changes phase and what plays then.
	// Bind empties and rebuilds the phases (a second Add never appends
	// another copy; the indices keep their values), leaves vulnerableArmor
	// empty, so the script never changes the priest's armour, and takes the
	// shielded phases' camera amount from the current constants' "Camera"
	// values at that moment.
	//
	// Snapshot data, at every save kind: the script's progress record and
	// the fight-state record (BossScript.h). A bad version or data ending
	// early throws InputArchive::CorruptData.
	class BossPriestComponent : public EntityComponent<BossPriestComponent>
	{
	public:
		AttackComponent* attack = nullptr;
		HealthComponent* health = nullptr;
		PhysicsComponent* physics = nullptr;
		VisualEffectComponent* visualEffect = nullptr;
		BehaviorComponent* behavior = nullptr;
		BossScript script;
		BossFightState fight;

		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
