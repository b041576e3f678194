#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/TurretComponentDefinition.h"

namespace vek
{
	class ActorComponent;
	class AttackComponent;
	class PropertyMap;
	class RigidCharacterComponent;

	// A turret that scans for a target, turns its aim bone towards it within
	// limits and fires its attack when aimed. The turret simulator runs it; the
	// interactable simulator switches it.
	//
	// Snapshot data, the same at every save level and without a version of
	// its own, 1 byte: active as a bool byte. The target and the aim are not
	// saved. Short data or a bool byte above 1 throws
	// InputArchive::CorruptData.
	class TurretComponent : public EntityComponent<TurretComponent, TurretComponentDefinition>
	{
	public:
		// The same entity's components, which the type depends on.
		ActorComponent* actor = nullptr;
		AttackComponent* attack = nullptr;
		RigidCharacterComponent* rigidCharacter = nullptr;

		// The entity aimed at; 0 for none.
		EntityId target = 0;
		// Radians, relative to the definition's base angle.
		float aimAngle = 0.0f;
		// The turret works. One made at run time starts on, whatever its
		// definition says; a level's placement follows "TurretStartsActive".
		bool active = true;

		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);
		// "TurretStartsActive", by default the definition's "StartActive".
		void ApplyProperties(const PropertyMap& properties) override;

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
