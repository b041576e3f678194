#include "Game/Definitions/ExperienceDefinition.h"

namespace vek
{
	void ExperienceDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<ExperienceDefinition>& DefinitionTable<ExperienceDefinition>::Instance()
	{
		static DefinitionTable<ExperienceDefinition> table(
			"ExperienceDefinitions", "ExperienceDefinition", "@Name", "Definitions/experience.xml", 3);
		return table;
	}
}
