/*
 * Reads an icon's two names from child elements and creates the icon table on the first call of
 * Instance, which later calls return again.
 */
#include "Game/Definitions/AbilityIconDefinition.h"

#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void AbilityIconDefinition::Parse(pugi::xml_node element)
	{
		ReadChildName(element, "Sprite", sprite);
		ReadChildName(element, "Image", image);
	}

	template<>
	DefinitionTable<AbilityIconDefinition>& DefinitionTable<AbilityIconDefinition>::Instance()
	{
		static DefinitionTable<AbilityIconDefinition> table("AbilityIconDefinitions", "AbilityIcon", "@Name",
			"Definitions/ability_icons.xml", 3);
		return table;
	}
}
