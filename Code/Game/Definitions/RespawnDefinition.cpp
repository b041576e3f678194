#include "Game/Definitions/RespawnDefinition.h"

namespace vek
{
	void RespawnDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<RespawnDefinition>& DefinitionTable<RespawnDefinition>::Instance()
	{
		static DefinitionTable<RespawnDefinition> table(
			"RespawnDefinitions", "Respawn", "@Name", "Definitions/respawn.xml", 3);
		return table;
	}
}
