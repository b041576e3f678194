/*
 * Holds one upgrade name and decides through the caller's callback whether owning that upgrade
 * keeps the entity out.
 */
#include "Game/Definitions/FilterComponentDefinition.h"

#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void FilterComponentDefinition::Parse(pugi::xml_node element) { ReadChildName(element, "Upgrade", upgrade); }

	bool FilterComponentDefinition::FiltersOut(const HasUpgradeFunction& hasUpgrade) const
	{
		return !upgrade.empty() && hasUpgrade(upgrade);
	}
}
