#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/SpreadComponentDefinition.h"

namespace vek
{
	// The spread component of an entity, with its definition record. So far it carries
	// only the pointers every component has; its state and snapshot data come with its
	// own code.
	class SpreadComponent : public EntityComponent<SpreadComponent, SpreadComponentDefinition>
	{
	};
}
