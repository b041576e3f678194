#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of an on-screen pointer at a target. So far it holds its name alone: its fields and their
	// reader come with the code that uses them.
	class PointerDefinition : public DefinitionBase_AutoDecl<PointerDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/pointers.xml", load group 3.
	template<>
	DefinitionTable<PointerDefinition>& DefinitionTable<PointerDefinition>::Instance();
}
