#include "Game/Definitions/BehaviorDefinition.h"

namespace vek
{
	void BehaviorDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<BehaviorDefinition>& DefinitionTable<BehaviorDefinition>::Instance()
	{
		static DefinitionTable<BehaviorDefinition> table(
			"BehaviorDefinitions", "Behavior", "@Name", "Definitions/behaviors.xml", 2);
		return table;
	}
}
