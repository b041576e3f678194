#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a text format. So far it holds its name alone: its fields and their reader come with the
	// code that uses them.
	class TextFormatDefinition : public DefinitionBase_AutoDecl<TextFormatDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/textformats.xml", load group 0.
	template<>
	DefinitionTable<TextFormatDefinition>& DefinitionTable<TextFormatDefinition>::Instance();
}
