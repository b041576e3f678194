#include "Game/Definitions/CollectibleDefinition.h"

namespace vek
{
	void CollectibleDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<CollectibleDefinition>& DefinitionTable<CollectibleDefinition>::Instance()
	{
		static DefinitionTable<CollectibleDefinition> table(
			"CollectibleDefinitions", "Collectible", "@Name", "Definitions/collectibles.xml", 3);
		return table;
	}
}
