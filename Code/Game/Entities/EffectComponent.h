#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/EffectComponentDefinition.h"

namespace vek
{
	// The effect component of an entity, with its definition record. So far it
	// carries the flip of its effects; the rest of its state and its snapshot
	// data come with its own code.
	class EffectComponent : public EntityComponent<EffectComponent, EffectComponentDefinition>
	{
	public:
		// The effects play mirrored left to right: set when the entity replaces
		// a flipping one that faced left.
		bool flip = false;
	};
}
