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
		// The decorative pieces at the belt's start and end, 0 when none;
		// made again whenever the component is added, so never saved.
		EntityId endPieces[2] = {0, 0};
	};
}
