#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/EmbeddedComponentDefinition.h"

namespace vek
{
	// The embedded component of an entity, with its definition record: an item
	// buried in a tile, or released from one. Its snapshot data comes with its
	// own code.
	class EmbeddedComponent : public EntityComponent<EmbeddedComponent, EmbeddedComponentDefinition>
	{
	public:
		// The tile the item was buried in; (-1, -1) for none.
		iVector2 tilePosition{-1, -1};
	};
}
