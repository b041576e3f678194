#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a damage type and its multipliers against armour. So far it holds its name alone: its
	// fields and their reader come with the code that uses them.
	class DamageTypeDefinition : public DefinitionBase_AutoDecl<DamageTypeDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/damage_types.xml", load group 3.
	template<>
	DefinitionTable<DamageTypeDefinition>& DefinitionTable<DamageTypeDefinition>::Instance();
}
