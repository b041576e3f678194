#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a text item. So far it holds its name alone: its fields and their reader come with the
	// code that uses them.
	class TextItemDefinition : public DefinitionBase_AutoDecl<TextItemDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/textitems.xml", load group 0.
	template<>
	DefinitionTable<TextItemDefinition>& DefinitionTable<TextItemDefinition>::Instance();
}
