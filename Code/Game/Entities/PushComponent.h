#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/PushComponentDefinition.h"

namespace vek
{
	// The push component of an entity, with its definition record. So far it carries
	// only the pointers every component has; its state and snapshot data come with its
	// own code.
	class PushComponent : public EntityComponent<PushComponent, PushComponentDefinition>
	{
	public:
		// The tile the block rested on broke.
		bool groundRemoved = false;
	};
}
