#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/ForceGeneratorComponentDefinition.h"

namespace vek
{
	// The force generator component of an entity, with its definition record. So far
	// it carries only the pointers every component has; its state and snapshot data
	// come with its own code.
	class ForceGeneratorComponent : public EntityComponent<ForceGeneratorComponent, ForceGeneratorComponentDefinition>
	{
	};
}
