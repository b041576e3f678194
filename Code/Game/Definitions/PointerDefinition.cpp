#include "Game/Definitions/PointerDefinition.h"

namespace vek
{
	void PointerDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<PointerDefinition>& DefinitionTable<PointerDefinition>::Instance()
	{
		static DefinitionTable<PointerDefinition> table(
			"PointerDefinitions", "Pointer", "@Name", "Definitions/pointers.xml", 3);
		return table;
	}
}
