#include "Common/EntitySystem/EntityDefinition.h"

namespace vek
{
	EntityDefinition::EntityDefinition() : records{ComponentRecord{0, nullptr}} {}

	void EntityDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<EntityDefinition>& DefinitionTable<EntityDefinition>::Instance()
	{
		static DefinitionTable<EntityDefinition> table(
			"EntityDefinitions", "Entity", "@Name", "Definitions/entities.xml", 3);
		return table;
	}
}
