#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a resource found in the ground. So far it holds its name alone: its fields and their
	// reader come with the code that uses them.
	class ResourceDefinition : public DefinitionBase_AutoDecl<ResourceDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/resources.xml", load group 3.
	template<>
	DefinitionTable<ResourceDefinition>& DefinitionTable<ResourceDefinition>::Instance();
}
