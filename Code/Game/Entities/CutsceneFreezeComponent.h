#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/CutsceneFreezeComponentDefinition.h"

namespace vek
{
	// The cutscene freeze component of an entity, with its definition record. So far
	// it carries only the pointers every component has; its state and snapshot data
	// come with its own code.
	class CutsceneFreezeComponent : public EntityComponent<CutsceneFreezeComponent, CutsceneFreezeComponentDefinition>
	{
	};
}
