#include "Game/Definitions/OutsetDefinition.h"

namespace vek
{
	void OutsetDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<OutsetDefinition>& DefinitionTable<OutsetDefinition>::Instance()
	{
		static DefinitionTable<OutsetDefinition> table(
			"OutsetDefinitions", "Outset", "@Name", "Definitions/outsets.xml", 3);
		return table;
	}
}
