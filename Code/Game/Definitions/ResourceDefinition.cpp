#include "Game/Definitions/ResourceDefinition.h"

namespace vek
{
	void ResourceDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<ResourceDefinition>& DefinitionTable<ResourceDefinition>::Instance()
	{
		static DefinitionTable<ResourceDefinition> table(
			"ResourceDefinitions", "Resource", "@Name", "Definitions/resources.xml", 3);
		return table;
	}
}
