#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a collectible item. So far it holds its name alone: its fields and their reader come
	// with the code that uses them.
	class CollectibleDefinition : public DefinitionBase_AutoDecl<CollectibleDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/collectibles.xml", load group 3.
	template<>
	DefinitionTable<CollectibleDefinition>& DefinitionTable<CollectibleDefinition>::Instance();
}
