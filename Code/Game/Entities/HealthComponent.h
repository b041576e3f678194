#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/HealthComponentDefinition.h"

namespace vek
{
	// The health component of an entity, with its definition record. So far it
	// carries its current health; the rest of its state comes with its own code.
	class HealthComponent : public EntityComponent<HealthComponent, HealthComponentDefinition>
	{
	public:
		// The current health; the entity is dead below 0.00001.
		float health = 0.0f;
	};
}
