#include "Common/Definitions/TextItemDefinition.h"

namespace vek
{
	void TextItemDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<TextItemDefinition>& DefinitionTable<TextItemDefinition>::Instance()
	{
		static DefinitionTable<TextItemDefinition> table(
			"TextItemDefinitions", "TextItem", "@Name", "Definitions/textitems.xml", 0);
		return table;
	}
}
