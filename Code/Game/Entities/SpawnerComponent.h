#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/SpawnerComponentDefinition.h"

namespace vek
{
	// The spawner component of an entity, with its definition record. So far it
	// carries only the pointers every component has; its state and snapshot data come
	// with its own code.
	class SpawnerComponent : public EntityComponent<SpawnerComponent, SpawnerComponentDefinition>
	{
	};
}
