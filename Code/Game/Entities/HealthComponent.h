#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/HealthComponentDefinition.h"

namespace vek
{
	// The health component of an entity, with its definition record. So far it
	// carries its current health and what the physics code reads; the rest of
	// its state and its snapshot data come with the health code.
	class HealthComponent : public EntityComponent<HealthComponent, HealthComponentDefinition>
	{
	public:
		// The current health; the entity is dead below 0.00001.
		float health = 0.0f;
		// The damage type of the last damage taken; empty when none.
		mapped_const_string_ref lastDamageType;
		// What the drops read of the killing hit: the damage material type of
		// the last hit (empty when none) and the direction it carried.
		mapped_const_string_ref lastHitMaterialType;
		fpVector2 lastHitDirection{0.0f, 0.0f};
		// Seconds of invulnerability left.
		float invulnerableTime = 0.0f;
	};
}
