#include "Game/Definitions/UpgradeDefinition.h"

namespace vek
{
	void UpgradeDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<UpgradeDefinition>& DefinitionTable<UpgradeDefinition>::Instance()
	{
		static DefinitionTable<UpgradeDefinition> table(
			"UpgradeDefinitions", "Upgrade", "@Name", "Definitions/upgrades.xml", 3);
		return table;
	}
}
