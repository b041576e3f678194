#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/ConveyorComponentDefinition.h"

namespace vek
{
	// A conveyor belt: its area is the entity's bounds, its direction the
	// entity's. The physics simulator ramps the belt up and down and pushes
	// what lies on it; switching it belongs to the interactables. Its
	// snapshot data comes with its own code.
	class ConveyorComponent : public EntityComponent<ConveyorComponent, ConveyorComponentDefinition>
	{
	public:
		bool on = true;
		// 0 stopped to 1 at full speed.
		float strengthRamp = 0.0f;
	};
}
