#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of an achievement. So far it holds its name alone: its fields and their reader come with
	// the code that uses them.
	class AchievementDefinition : public DefinitionBase_AutoDecl<AchievementDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/achievements.dat", load group 0.
	template<>
	DefinitionTable<AchievementDefinition>& DefinitionTable<AchievementDefinition>::Instance();

	// The record of a counter that achievements wait for. So far it holds its name alone: its fields and
	// their reader come with the code that uses them.
	class AchievementCounterDefinition : public DefinitionBase_AutoDecl<AchievementCounterDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/achievements.dat", load group 0.
	template<>
	DefinitionTable<AchievementCounterDefinition>& DefinitionTable<AchievementCounterDefinition>::Instance();
}
