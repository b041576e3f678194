#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of an upgrade and its tiers. So far it holds its name alone: its fields and their reader
	// come with the code that uses them.
	class UpgradeDefinition : public DefinitionBase_AutoDecl<UpgradeDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/upgrades.xml", load group 3.
	template<>
	DefinitionTable<UpgradeDefinition>& DefinitionTable<UpgradeDefinition>::Instance();
}
