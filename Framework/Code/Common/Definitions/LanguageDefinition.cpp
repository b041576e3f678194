#include "Common/Definitions/LanguageDefinition.h"

namespace vek
{
	void LanguageDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<LanguageDefinition>& DefinitionTable<LanguageDefinition>::Instance()
	{
		static DefinitionTable<LanguageDefinition> table(
			"LanguageDefinitions", "Language", "File", "Definitions/languages.xml", 0);
		return table;
	}
}
