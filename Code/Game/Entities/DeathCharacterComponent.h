#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/DeathCharacterComponentDefinition.h"

namespace vek
{
	// The death character component of an entity, with its definition record. So far
	// it carries only the pointers every component has; its state and snapshot data
	// come with its own code.
	class DeathCharacterComponent : public EntityComponent<DeathCharacterComponent, DeathCharacterComponentDefinition>
	{
	};
}
