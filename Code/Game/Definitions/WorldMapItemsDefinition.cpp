#include "Game/Definitions/WorldMapItemsDefinition.h"

namespace vek
{
	void WorldMapItemsDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<WorldMapItemsDefinition>& DefinitionTable<WorldMapItemsDefinition>::Instance()
	{
		static DefinitionTable<WorldMapItemsDefinition> table(
			"WorldMapDefinitions", "WorldMapItems", "@Name", "Definitions/world_map.xml", 3);
		return table;
	}
}
