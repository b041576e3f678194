#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a weapon or tool. So far it holds its name alone: its fields and their reader come with
	// the code that uses them.
	class WeaponDefinition : public DefinitionBase_AutoDecl<WeaponDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/weapons.xml", load group 3.
	template<>
	DefinitionTable<WeaponDefinition>& DefinitionTable<WeaponDefinition>::Instance();
}
