#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/FlyMovementComponentDefinition.h"

namespace vek
{
	// The fly movement component of an entity, with its definition record. So far it
	// carries only the pointers every component has; its state and snapshot data come
	// with its own code.
	class FlyMovementComponent : public EntityComponent<FlyMovementComponent, FlyMovementComponentDefinition>
	{
	};
}
