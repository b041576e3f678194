#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/HealthComponentDefinition.h"

#include <cstdint>

namespace vek
{
	class PhysicsComponent;

	// What can be hurt of an entity: its health, invulnerability and armor,
	// the record of the last hit it took and the state of its health bar. The
	// health simulation changes it; Bind starts health and armor from the
	// definition, also when the component is added again under its id.
	//
	// Snapshot data, at save kinds 1 and 2 only (none at 0): health and
	// invulnerableTime (4 raw bytes each), lastAttacker (varint),
	// lastHitDirection (8 raw bytes), lastHitPoke (bool byte), hitCount and
	// lastHitElement (4 raw bytes each), then lastDamageType, armor and
	// lastHitMaterialType as pooled strings: 29 bytes when the three names are
	// empty. The bar and the environment damage timer are not in it and keep
	// their values over a load. A bool byte above 1, a bad name or data
	// ending early throws InputArchive::CorruptData.
	class HealthComponent : public EntityComponent<HealthComponent, HealthComponentDefinition>
	{
	public:
		// The same entity's physics component, which the type depends on.
		PhysicsComponent* physics = nullptr;
		// The current health; the entity is dead below 0.00001.
		float health = 0.0f;
		// Seconds of invulnerability left.
		float invulnerableTime = 0.0f;
		// The last hit, copied together from each damage request that lands:
		// who is credited with it, the direction it carried (before the
		// knockback is clamped), whether it was a poke, its element, damage
		// type and damage material type (empty when none).
		EntityId lastAttacker = 0;
		fpVector2 lastHitDirection{0.0f, 0.0f};
		bool lastHitPoke = false;
		// Hits taken; one more with every hit that lands.
		int32_t hitCount = 0;
		// Seconds until the liquid or tile the entity is in may hurt it again.
		float environmentDamageTimer = 0.0f;
		int32_t lastHitElement = 0;
		// The armor in force, which picks the damage types' multipliers.
		mapped_const_string_ref armor;
		mapped_const_string_ref lastDamageType;
		mapped_const_string_ref lastHitMaterialType;
		// The health bar: its hold, set on a hit when the definition shows the
		// bar and then run down, and its opacity, 1 on such a hit and faded
		// once the hold has run out.
		float barHold = 0.0f;
		float barOpacity = 0.0f;

		// The pointers, then health and armor from the definition.
		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
