#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/SpawnerComponentDefinition.h"

namespace vek
{
	// The spawner component of an entity, with its definition record. So far it
	// carries what the scripts switch; the rest of its state and its snapshot data
	// come with its own code.
	class SpawnerComponent : public EntityComponent<SpawnerComponent, SpawnerComponentDefinition>
	{
	public:
		bool active = true;
		// Seconds towards the next spawn.
		float timer = 0.0f;
	};
}
