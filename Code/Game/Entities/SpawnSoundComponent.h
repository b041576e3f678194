#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/SpawnSoundComponentDefinition.h"

namespace vek
{
	// Makes an entity play its definition's sound once when it is spawned.
	// The audio simulator plays it and lets go of the entity; the component
	// holds nothing of its own and has no snapshot data, so a reloaded entity
	// plays no sound.
	class SpawnSoundComponent : public EntityComponent<SpawnSoundComponent, SpawnSoundComponentDefinition>
	{
	};
}
