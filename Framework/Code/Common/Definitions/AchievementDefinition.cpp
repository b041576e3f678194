#include "Common/Definitions/AchievementDefinition.h"

namespace vek
{
	void AchievementDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<AchievementDefinition>& DefinitionTable<AchievementDefinition>::Instance()
	{
		static DefinitionTable<AchievementDefinition> table(
			"AchievementDefinitions", "Achievement", "@Name", "Definitions/achievements.dat", 0);
		return table;
	}

	void AchievementCounterDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<AchievementCounterDefinition>& DefinitionTable<AchievementCounterDefinition>::Instance()
	{
		static DefinitionTable<AchievementCounterDefinition> table(
			"AchievementDefinitions", "Counter", "@Name", "Definitions/achievements.dat", 0);
		return table;
	}
}
