/*
 * Completes the common binding, then keeps the entity's combine component; the surface effects are
 * left alone.
 */
#include "Game/Entities/LiquidComponent.h"

#include "Game/Entities/CombineComponent.h"

namespace vek
{
	void LiquidComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		combine = system.GetComponent<CombineComponent>(id);
	}
}
