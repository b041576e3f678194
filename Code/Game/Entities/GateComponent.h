#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/GateComponentDefinition.h"

namespace vek
{
	// A gate that opens and closes; it collides only while closed. The
	// interactable simulation switches it. Its snapshot data comes with the
	// saving code.
	class GateComponent : public EntityComponent<GateComponent, GateComponentDefinition>
	{
	public:
		// Per-instance "Open".
		bool open = false;
	};
}
