#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/TeleportComponentDefinition.h"

namespace vek
{
	// The teleport component of an entity, with its definition record. So far it
	// carries only the pointers every component has; its state and snapshot data come
	// with its own code.
	class TeleportComponent : public EntityComponent<TeleportComponent, TeleportComponentDefinition>
	{
	};
}
