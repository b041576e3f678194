#pragma once

#include "Common/Shared/Data/DefinitionTable.h"

namespace vek
{
	// The record of a behaviour tree of a character. So far it holds its name alone: its fields and their
	// reader come with the code that uses them.
	class BehaviorDefinition : public DefinitionBase_AutoDecl<BehaviorDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/behaviors.xml", load group 2.
	template<>
	DefinitionTable<BehaviorDefinition>& DefinitionTable<BehaviorDefinition>::Instance();
}
