#include "Game/Definitions/MenuDefinition.h"

namespace vek
{
	void MenuDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<MenuDefinition>& DefinitionTable<MenuDefinition>::Instance()
	{
		static DefinitionTable<MenuDefinition> table(
			"MenuDefinitions", "MenuDefinition", "@Name", "Definitions/menus.xml", 0);
		return table;
	}
}
