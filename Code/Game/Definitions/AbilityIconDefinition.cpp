#include "Game/Definitions/AbilityIconDefinition.h"

namespace vek
{
	void AbilityIconDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<AbilityIconDefinition>& DefinitionTable<AbilityIconDefinition>::Instance()
	{
		static DefinitionTable<AbilityIconDefinition> table(
			"AbilityIconDefinitions", "AbilityIcon", "@Name", "Definitions/ability_icons.xml", 3);
		return table;
	}
}
