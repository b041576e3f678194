#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a quest. So far it holds its name alone: its fields and their reader come with the code
	// that uses them.
	class QuestDefinition : public DefinitionBase_AutoDecl<QuestDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/quests.xml", load group 3.
	template<>
	DefinitionTable<QuestDefinition>& DefinitionTable<QuestDefinition>::Instance();
}
