#include "Game/Definitions/LiquidDefinition.h"

namespace vek
{
	void LiquidDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<LiquidDefinition>& DefinitionTable<LiquidDefinition>::Instance()
	{
		static DefinitionTable<LiquidDefinition> table(
			"LiquidDefinitions", "Liquid", "@Name", "Definitions/liquids.xml", 3);
		return table;
	}
}
