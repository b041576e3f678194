#include "Game/Definitions/CollectorDefinition.h"

namespace vek
{
	void CollectorDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<CollectorDefinition>& DefinitionTable<CollectorDefinition>::Instance()
	{
		static DefinitionTable<CollectorDefinition> table(
			"CollectorDefinitions", "Collector", "@Name", "Definitions/collectors.xml", 2);
		return table;
	}
}
