#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/DropShadowComponentDefinition.h"

namespace vek
{
	// The drop shadow component of an entity, with its definition record. So far it
	// carries the pointers every component has and the ledge flags the movement
	// animation reads; the rest of its state and its snapshot data come with its own
	// code.
	class DropShadowComponent : public EntityComponent<DropShadowComponent, DropShadowComponentDefinition>
	{
	public:
		// The ground ends just in front of the entity, or just behind it.
		bool edgeInFront = false;
		bool edgeBehind = false;
		// The shadow may be shown at all; the podium presentation hides it.
		// Not saved: a reloaded shadow starts enabled.
		bool enabled = true;
	};
}
