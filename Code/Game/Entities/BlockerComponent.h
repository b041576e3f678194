#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/BlockerComponentDefinition.h"

namespace vek
{
	// The blocker component of an entity, with its definition record. So far it
	// carries the state others read; the rest of its state and its snapshot data
	// come with its own code.
	class BlockerComponent : public EntityComponent<BlockerComponent, BlockerComponentDefinition>
	{
	public:
		// 1 while the blocker still stands.
		int32_t state = 0;
	};
}
