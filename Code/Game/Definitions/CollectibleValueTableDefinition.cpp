#include "Game/Definitions/CollectibleValueTableDefinition.h"

namespace vek
{
	void CollectibleValueTableDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<CollectibleValueTableDefinition>& DefinitionTable<CollectibleValueTableDefinition>::Instance()
	{
		static DefinitionTable<CollectibleValueTableDefinition> table(
			"CollectibleDefinitions", "CollectibleValueTable", "@Name", "Definitions/collectibles.xml", 3);
		return table;
	}
}
