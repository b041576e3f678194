#include "Common/Definitions/RumbleDefinition.h"

namespace vek
{
	void RumbleDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<RumbleDefinition>& DefinitionTable<RumbleDefinition>::Instance()
	{
		static DefinitionTable<RumbleDefinition> table(
			"RumbleDefinitions", "Rumble", "@Name", "Definitions/rumbles.xml", 0);
		return table;
	}
}
