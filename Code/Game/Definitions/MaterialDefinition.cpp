#include "Game/Definitions/MaterialDefinition.h"

namespace vek
{
	void MaterialDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<MaterialDefinition>& DefinitionTable<MaterialDefinition>::Instance()
	{
		static DefinitionTable<MaterialDefinition> table(
			"MaterialDefinitions", "Material", "@Name", "Definitions/materials.xml", 3);
		return table;
	}
}
