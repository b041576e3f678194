#include "Game/Definitions/ScreenTutorialDefinition.h"

namespace vek
{
	void ScreenTutorialDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<ScreenTutorialDefinition>& DefinitionTable<ScreenTutorialDefinition>::Instance()
	{
		static DefinitionTable<ScreenTutorialDefinition> table(
			"ScreenTutorials", "ScreenTutorial", "@Name", "Definitions/screen_tutorials.xml", 3);
		return table;
	}
}
