#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/BehaviorDefinition.h"

namespace vek
{
	// The behavior component of an entity, with its definition record. So far it
	// carries whether its behaviour runs and whether it starts again; the rest of
	// its state comes with its own code.
	class BehaviorComponent : public EntityComponent<BehaviorComponent, BehaviorDefinition>
	{
	public:
		// The behaviour simulation runs the behaviour only while set.
		bool enabled = true;
		// The next run first resets the behaviour to its start.
		bool resetRequested = false;
		// The program hears the "fall" event when the tile under the body
		// breaks.
		bool listensForFall = false;
	};
}
