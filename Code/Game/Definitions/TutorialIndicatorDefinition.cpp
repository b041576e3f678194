#include "Game/Definitions/TutorialIndicatorDefinition.h"

namespace vek
{
	void TutorialIndicatorDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<TutorialIndicatorDefinition>& DefinitionTable<TutorialIndicatorDefinition>::Instance()
	{
		static DefinitionTable<TutorialIndicatorDefinition> table(
			"TutorialIndicators", "Tutorial", "@Name", "Definitions/tutorial_indicators.xml", 3);
		return table;
	}
}
