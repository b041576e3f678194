#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of the icon of an ability on the ability bar. So far it holds its name alone: its fields
	// and their reader come with the code that uses them.
	class AbilityIconDefinition : public DefinitionBase_AutoDecl<AbilityIconDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/ability_icons.xml", load group 3.
	template<>
	DefinitionTable<AbilityIconDefinition>& DefinitionTable<AbilityIconDefinition>::Instance();
}
