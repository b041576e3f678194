#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/SpawnSoundComponentDefinition.h"

namespace vek
{
	// The spawn sound component of an entity, with its definition record. So far it
	// carries only the pointers every component has; its state and snapshot data come
	// with its own code.
	class SpawnSoundComponent : public EntityComponent<SpawnSoundComponent, SpawnSoundComponentDefinition>
	{
	};
}
