#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a starting outfit of a new game. So far it holds its name alone: its fields and their
	// reader come with the code that uses them.
	class OutsetDefinition : public DefinitionBase_AutoDecl<OutsetDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/outsets.xml", load group 3.
	template<>
	DefinitionTable<OutsetDefinition>& DefinitionTable<OutsetDefinition>::Instance();
}
