#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/BossColossusComponentDefinition.h"

namespace vek
{
	// The boss colossus component of an entity, with its definition record. So far it
	// carries only the pointers every component has; its state and snapshot data come
	// with its own code.
	class BossColossusComponent : public EntityComponent<BossColossusComponent, BossColossusComponentDefinition>
	{
	};
}
