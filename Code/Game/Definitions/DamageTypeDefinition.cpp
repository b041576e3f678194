#include "Game/Definitions/DamageTypeDefinition.h"

namespace vek
{
	void DamageTypeDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<DamageTypeDefinition>& DefinitionTable<DamageTypeDefinition>::Instance()
	{
		static DefinitionTable<DamageTypeDefinition> table(
			"DamageTypes", "DamageType", "@Name", "Definitions/damage_types.xml", 3);
		return table;
	}
}
