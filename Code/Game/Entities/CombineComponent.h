#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/CombineComponentDefinition.h"

#include <cstdint>

namespace vek
{
	// The combine component of an entity, with its definition record. So far it
	// carries only the pointers every component has; its state and snapshot data come
	// with its own code.
	class CombineComponent : public EntityComponent<CombineComponent, CombineComponentDefinition>
	{
	public:
		// Its snapshot data has a second layout; the reader takes both.
		static constexpr uint32_t DataVersion = 1;
	};
}
