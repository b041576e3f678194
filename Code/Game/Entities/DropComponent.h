#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/DropComponentDefinition.h"

namespace vek
{
	// The drop component of an entity, with its definition record. So far it carries
	// only the pointers every component has; its state and snapshot data come with its
	// own code.
	class DropComponent : public EntityComponent<DropComponent, DropComponentDefinition>
	{
	};
}
