#include "Game/Definitions/ZevivavMessageDefinition.h"

namespace vek
{
	void ZevivavMessageDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<ZevivavMessageDefinition>& DefinitionTable<ZevivavMessageDefinition>::Instance()
	{
		static DefinitionTable<ZevivavMessageDefinition> table(
			"ZevivavMessageDefinitions", "ZevivavMessage", "@Name", "Definitions/zevivav_messages.xml", 3);
		return table;
	}
}
