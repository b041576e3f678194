#include "Game/Definitions/WeaponDefinition.h"

namespace vek
{
	void WeaponDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<WeaponDefinition>& DefinitionTable<WeaponDefinition>::Instance()
	{
		static DefinitionTable<WeaponDefinition> table(
			"WeaponDefinitions", "Weapon", "@Name", "Definitions/weapons.xml", 3);
		return table;
	}
}
