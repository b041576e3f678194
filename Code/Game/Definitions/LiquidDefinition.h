#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a liquid. So far it holds its name alone: its fields and their reader come with the code
	// that uses them.
	class LiquidDefinition : public DefinitionBase_AutoDecl<LiquidDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/liquids.xml", load group 3.
	template<>
	DefinitionTable<LiquidDefinition>& DefinitionTable<LiquidDefinition>::Instance();
}
