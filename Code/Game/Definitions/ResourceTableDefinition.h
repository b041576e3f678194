#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a table of the resources of levels. So far it holds its name alone: its fields and their
	// reader come with the code that uses them.
	class ResourceTableDefinition : public DefinitionBase_AutoDecl<ResourceTableDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/resource_table.xml", load group 3.
	template<>
	DefinitionTable<ResourceTableDefinition>& DefinitionTable<ResourceTableDefinition>::Instance();
}
