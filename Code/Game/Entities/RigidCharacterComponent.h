#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/RigidCharacterComponentDefinition.h"

namespace vek
{
	// The rigid character component of an entity, with its definition record. So far
	// it carries only the pointers every component has; its state and snapshot data
	// come with its own code.
	class RigidCharacterComponent : public EntityComponent<RigidCharacterComponent, RigidCharacterComponentDefinition>
	{
	};
}
