#include "Game/Definitions/PriceListDefinition.h"

namespace vek
{
	void PriceListDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<PriceListDefinition>& DefinitionTable<PriceListDefinition>::Instance()
	{
		static DefinitionTable<PriceListDefinition> table(
			"PriceLists", "PriceList", "@Name", "Definitions/pricelists.xml", 2);
		return table;
	}
}
