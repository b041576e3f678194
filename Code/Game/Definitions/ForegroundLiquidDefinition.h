#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a liquid drawn in front of the world. So far it holds its name alone: its fields and
	// their reader come with the code that uses them.
	class ForegroundLiquidDefinition : public DefinitionBase_AutoDecl<ForegroundLiquidDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/foreground_liquids.xml", load group 3.
	template<>
	DefinitionTable<ForegroundLiquidDefinition>& DefinitionTable<ForegroundLiquidDefinition>::Instance();
}
