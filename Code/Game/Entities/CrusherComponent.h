#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/CrusherComponentDefinition.h"

namespace vek
{
	// The crusher component of an entity, with its definition record. So far it
	// carries only the pointers every component has; its state and snapshot data come
	// with its own code.
	class CrusherComponent : public EntityComponent<CrusherComponent, CrusherComponentDefinition>
	{
	};
}
