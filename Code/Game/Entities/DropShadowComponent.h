#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/DropShadowComponentDefinition.h"

namespace vek
{
	// The drop shadow component of an entity, with its definition record. So far it
	// carries only the pointers every component has; its state and snapshot data come
	// with its own code.
	class DropShadowComponent : public EntityComponent<DropShadowComponent, DropShadowComponentDefinition>
	{
	};
}
