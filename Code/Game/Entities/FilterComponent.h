#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/FilterComponentDefinition.h"

namespace vek
{
	class EntityDefinition;

	// Keeps an entity out of a level once the player owns the upgrade its
	// definition names. The test runs on the entity definition before an
	// entity is made, so a filtered entity never exists; the component of an
	// entity that was made does nothing more. No snapshot data.
	class FilterComponent : public EntityComponent<FilterComponent, FilterComponentDefinition>
	{
	public:
		// True when the entity type has a filter record whose upgrade the
		// player has (FilterComponentDefinition::FiltersOut).
		static bool FiltersOut(
			const EntityDefinition& entityType, const FilterComponentDefinition::HasUpgradeFunction& hasUpgrade);
	};
}
