#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of the look of a level's surroundings. So far it holds its name alone: its fields and their
	// reader come with the code that uses them.
	class EnvironmentDefinition : public DefinitionBase_AutoDecl<EnvironmentDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/environments.xml", load group 2.
	template<>
	DefinitionTable<EnvironmentDefinition>& DefinitionTable<EnvironmentDefinition>::Instance();
}
