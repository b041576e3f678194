#include "Game/Definitions/ResourceTableDefinition.h"

namespace vek
{
	void ResourceTableDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<ResourceTableDefinition>& DefinitionTable<ResourceTableDefinition>::Instance()
	{
		static DefinitionTable<ResourceTableDefinition> table(
			"ResourceTableDefinitions", "ResourceTable", "@Name", "Definitions/resource_table.xml", 3);
		return table;
	}
}
