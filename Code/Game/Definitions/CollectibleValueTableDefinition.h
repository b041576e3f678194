#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a table of what collectibles are worth. So far it holds its name alone: its fields and
	// their reader come with the code that uses them.
	class CollectibleValueTableDefinition : public DefinitionBase_AutoDecl<CollectibleValueTableDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/collectibles.xml", load group 3.
	template<>
	DefinitionTable<CollectibleValueTableDefinition>& DefinitionTable<CollectibleValueTableDefinition>::Instance();
}
