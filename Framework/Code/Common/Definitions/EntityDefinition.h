#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of an entity type and its components. So far it holds its name alone: its fields and their
	// reader come with the code that uses them.
	class EntityDefinition : public DefinitionBase_AutoDecl<EntityDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/entities.xml", load group 3.
	template<>
	DefinitionTable<EntityDefinition>& DefinitionTable<EntityDefinition>::Instance();
}
