#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/StringPool.h"
#include "Game/Definitions/HealthComponentDefinition.h"

namespace vek
{
	// The health of an entity. So far only what the physics code reads; the
	// rest of its state and its snapshot data come with the health code.
	class HealthComponent : public EntityComponent<HealthComponent, HealthComponentDefinition>
	{
	public:
		float health = 0.0f;
		// The damage type of the last damage taken; empty when none.
		mapped_const_string_ref lastDamageType;
	};
}
