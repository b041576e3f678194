#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/HealthComponentDefinition.h"

namespace vek
{
	// The health component of an entity, with its definition record. So far it carries
	// only the pointers every component has; its state and snapshot data come with its
	// own code.
	class HealthComponent : public EntityComponent<HealthComponent, HealthComponentDefinition>
	{
	};
}
