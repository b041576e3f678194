#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a language, named by its File child element. So far it holds its name alone: its fields
	// and their reader come with the code that uses them.
	class LanguageDefinition : public DefinitionBase_AutoDecl<LanguageDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/languages.xml", load group 0.
	template<>
	DefinitionTable<LanguageDefinition>& DefinitionTable<LanguageDefinition>::Instance();
}
