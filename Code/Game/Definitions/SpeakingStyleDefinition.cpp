#include "Game/Definitions/SpeakingStyleDefinition.h"

namespace vek
{
	void SpeakingStyleDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<SpeakingStyleDefinition>& DefinitionTable<SpeakingStyleDefinition>::Instance()
	{
		static DefinitionTable<SpeakingStyleDefinition> table(
			"SpeakingStyleDefinitions", "SpeakingStyle", "@Name", "Definitions/speaking_styles.xml", 3);
		return table;
	}
}
