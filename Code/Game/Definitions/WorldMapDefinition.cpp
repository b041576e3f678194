#include "Game/Definitions/WorldMapDefinition.h"

namespace vek
{
	void WorldMapDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<WorldMapDefinition>& DefinitionTable<WorldMapDefinition>::Instance()
	{
		static DefinitionTable<WorldMapDefinition> table(
			"WorldMapDefinitions", "WorldMap", "@Name", "Definitions/world_map.xml", 3);
		return table;
	}
}
