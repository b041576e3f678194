#include "Game/Definitions/BannerDefinition.h"

namespace vek
{
	void BannerDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<BannerDefinition>& DefinitionTable<BannerDefinition>::Instance()
	{
		static DefinitionTable<BannerDefinition> table(
			"Banners", "Banner", "@Name", "Definitions/banners.xml", 3);
		return table;
	}
}
