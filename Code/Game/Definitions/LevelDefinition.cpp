#include "Game/Definitions/LevelDefinition.h"

namespace vek
{
	void LevelDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<LevelDefinition>& DefinitionTable<LevelDefinition>::Instance()
	{
		static DefinitionTable<LevelDefinition> table(
			"LevelDefinitions", "Level", "@Name", "Definitions/levels.xml", 3);
		return table;
	}
}
