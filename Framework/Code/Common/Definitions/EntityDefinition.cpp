/*
 * Provides the table of entity records; Parse ignores its element, so no fields are read from it.
 */
#include "Common/Definitions/EntityDefinition.h"

namespace vek
{
	void EntityDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<EntityDefinition>& DefinitionTable<EntityDefinition>::Instance()
	{
		static DefinitionTable<EntityDefinition> table(
			"EntityDefinitions", "Entity", "@Name", "Definitions/entities.xml", 3);
		return table;
	}
}
