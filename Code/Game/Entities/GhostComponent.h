#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/GhostComponentDefinition.h"

#include <cstdint>

namespace vek
{
	// The ghost component of an entity, with its definition record. So far it
	// carries its possession state; the rest of its state comes with its own code.
	class GhostComponent : public EntityComponent<GhostComponent, GhostComponentDefinition>
	{
	public:
		// 0 inactive, 1 in progress (waiting and approaching), 2 active.
		int32_t possessState = 0;
	};
}
