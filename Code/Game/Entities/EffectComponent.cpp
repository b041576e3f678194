/*
 * Binds an effect component to its entity and fetches the entity's interpolated position once, so
 * later users follow a pointer.
 */
#include "Game/Entities/EffectComponent.h"

#include "Game/Entities/InterpolatedEntityComponent.h"

namespace vek
{
	void EffectComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		interpolatedEntity = system.GetComponent<InterpolatedEntityComponent>(id);
	}
}
