#include "Common/Definitions/TextFormatDefinition.h"

namespace vek
{
	void TextFormatDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<TextFormatDefinition>& DefinitionTable<TextFormatDefinition>::Instance()
	{
		static DefinitionTable<TextFormatDefinition> table(
			"TextFormatDefinitions", "TextFormat", "@Name", "Definitions/textformats.xml", 0);
		return table;
	}
}
