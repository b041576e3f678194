/*
 * Decides from an entity type's component records alone, without an entity, whether its filter
 * keeps it out.
 */
#include "Game/Entities/FilterComponent.h"

#include "Common/EntitySystem/EntityDefinition.h"

namespace vek
{
	bool FilterComponent::FiltersOut(
		const EntityDefinition& entityType, const FilterComponentDefinition::HasUpgradeFunction& hasUpgrade)
	{
		for (const ComponentRecord& record : entityType.records)
		{
			if (record.type != ComponentTypeIndex || record.definition == nullptr)
				continue;
			// The first filter record with a definition settles the answer; later ones are not
			// looked at.
			return static_cast<const FilterComponentDefinition&>(*record.definition).FiltersOut(hasUpgrade);
		}
		return false;
	}
}
