#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a collector and its rewards. So far it holds its name alone: its fields and their reader
	// come with the code that uses them.
	class CollectorDefinition : public DefinitionBase_AutoDecl<CollectorDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/collectors.xml", load group 2.
	template<>
	DefinitionTable<CollectorDefinition>& DefinitionTable<CollectorDefinition>::Instance();
}
