#include "Common/Definitions/TextSettingsDefinition.h"

namespace vek
{
	void TextSettingsDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<TextSettingsDefinition>& DefinitionTable<TextSettingsDefinition>::Instance()
	{
		static DefinitionTable<TextSettingsDefinition> table(
			"TextSettingsDefinitions", "TextSettings", "@Name", "Definitions/textsettings.xml", 0);
		return table;
	}
}
