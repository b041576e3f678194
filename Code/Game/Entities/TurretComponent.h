#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/TurretComponentDefinition.h"

namespace vek
{
	// The turret component of an entity, with its definition record. So far it carries
	// the switch the scripts flip; the rest of its state and its snapshot data come
	// with its own code.
	class TurretComponent : public EntityComponent<TurretComponent, TurretComponentDefinition>
	{
	public:
		bool active = true;
	};
}
