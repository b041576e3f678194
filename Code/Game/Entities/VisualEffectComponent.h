#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/VisualEffectComponentDefinition.h"

namespace vek
{
	// The visual effect component of an entity, with its definition record. So far it
	// carries only the pointers every component has; its state and snapshot data come
	// with its own code.
	class VisualEffectComponent : public EntityComponent<VisualEffectComponent, VisualEffectComponentDefinition>
	{
	};
}
