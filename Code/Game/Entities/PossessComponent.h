#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/PossessComponentDefinition.h"

namespace vek
{
	// The possess component of an entity, with its definition record. So far it
	// carries whether its alarms are held; the rest of its state comes with its own
	// code.
	class PossessComponent : public EntityComponent<PossessComponent, PossessComponentDefinition>
	{
	public:
		// An alarm its behaviour raises is held until it is ended.
		bool permanentAlarm = false;
	};
}
