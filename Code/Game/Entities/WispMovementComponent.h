#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/WispMovementComponentDefinition.h"

namespace vek
{
	// The wisp movement component of an entity, with its definition record. So far it
	// carries only the pointers every component has; its state and snapshot data come
	// with its own code.
	class WispMovementComponent : public EntityComponent<WispMovementComponent, WispMovementComponentDefinition>
	{
	};
}
