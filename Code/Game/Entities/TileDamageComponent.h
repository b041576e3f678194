#pragma once

#include "Common/EntitySystem/EntityComponent.h"

namespace vek
{
	// The tile damage component of an entity, without a definition record. So far it
	// carries only the pointers every component has; its state and snapshot data come
	// with its own code.
	class TileDamageComponent : public EntityComponent<TileDamageComponent>
	{
	};
}
