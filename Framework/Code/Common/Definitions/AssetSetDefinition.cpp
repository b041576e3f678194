#include "Common/Definitions/AssetSetDefinition.h"

namespace vek
{
	void AssetSetDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<AssetSetDefinition>& DefinitionTable<AssetSetDefinition>::Instance()
	{
		static DefinitionTable<AssetSetDefinition> table(
			"AssetSets", "AssetSet", "@Name", "Definitions/assetsets.xml", 0);
		return table;
	}
}
