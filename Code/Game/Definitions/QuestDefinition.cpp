#include "Game/Definitions/QuestDefinition.h"

namespace vek
{
	void QuestDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<QuestDefinition>& DefinitionTable<QuestDefinition>::Instance()
	{
		static DefinitionTable<QuestDefinition> table(
			"QuestDefinitions", "Quest", "@Name", "Definitions/quests.xml", 3);
		return table;
	}
}
