#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of the settings of the menus. So far it holds its name alone: its fields and their reader
	// come with the code that uses them.
	class MenuDefinition : public DefinitionBase_AutoDecl<MenuDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/menus.xml", load group 0.
	template<>
	DefinitionTable<MenuDefinition>& DefinitionTable<MenuDefinition>::Instance();
}
