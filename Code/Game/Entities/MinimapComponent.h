#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/MinimapComponentDefinition.h"

namespace vek
{
	// The minimap component of an entity, with its definition record. So far it
	// carries the two flags the level code sets; the rest of its state and its
	// snapshot data come with its own code.
	class MinimapComponent : public EntityComponent<MinimapComponent, MinimapComponentDefinition>
	{
	public:
		// The map must draw the entity again.
		bool changed = false;
		// No ping on the map for this entity: set on the door the player came
		// in by, which needs no pointing out.
		bool disableMapPing = false;
	};
}
