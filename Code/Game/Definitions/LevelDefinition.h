#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a level. So far it holds its name alone: its fields and their reader come with the code
	// that uses them.
	class LevelDefinition : public DefinitionBase_AutoDecl<LevelDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/levels.xml", load group 3.
	template<>
	DefinitionTable<LevelDefinition>& DefinitionTable<LevelDefinition>::Instance();
}
