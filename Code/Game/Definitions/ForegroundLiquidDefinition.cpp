#include "Game/Definitions/ForegroundLiquidDefinition.h"

namespace vek
{
	void ForegroundLiquidDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<ForegroundLiquidDefinition>& DefinitionTable<ForegroundLiquidDefinition>::Instance()
	{
		static DefinitionTable<ForegroundLiquidDefinition> table(
			"ForegroundLiquids", "ForegroundLiquid", "@Name", "Definitions/foreground_liquids.xml", 3);
		return table;
	}
}
