/*
 * Completes the common binding, then keeps the entity's combine component so later code needs no
 * lookup.
 */
#include "Game/Entities/LadderComponent.h"

#include "Game/Entities/CombineComponent.h"

namespace vek
{
	void LadderComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		combine = system.GetComponent<CombineComponent>(id);
	}
}
