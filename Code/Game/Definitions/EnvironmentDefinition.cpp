#include "Game/Definitions/EnvironmentDefinition.h"

namespace vek
{
	void EnvironmentDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<EnvironmentDefinition>& DefinitionTable<EnvironmentDefinition>::Instance()
	{
		static DefinitionTable<EnvironmentDefinition> table(
			"EnvironmentDefinitions", "Environment", "@Name", "Definitions/environments.xml", 2);
		return table;
	}
}
