#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/ProjectileComponentDefinition.h"

namespace vek
{
	// The projectile component of an entity, with its definition record. So far it
	// carries the pointers every component has and the contact state the player's
	// hook reads; the rest of its state and its snapshot data come with its own code.
	class ProjectileComponent : public EntityComponent<ProjectileComponent, ProjectileComponentDefinition>
	{
	public:
		// The projectile has hit something.
		bool stuck = false;
		// Done: it returns (a hook) or waits for removal; a dead projectile
		// holds nothing.
		bool returning = false;
		// The entity it sticks in; 0 for none.
		EntityId stuckTo = 0;

		// It hit something, sticks in an entity, or its body is attached to a tile.
		bool HasContactOrValidCell() const;
	};
}
