#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/ProjectileComponentDefinition.h"

namespace vek
{
	// The projectile component of an entity, with its definition record. So far it
	// carries only the pointers every component has; its state and snapshot data come
	// with its own code.
	class ProjectileComponent : public EntityComponent<ProjectileComponent, ProjectileComponentDefinition>
	{
	};
}
