#include "Game/Definitions/EditorPickupDefinition.h"

namespace vek
{
	void EditorPickupDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<EditorPickupDefinition>& DefinitionTable<EditorPickupDefinition>::Instance()
	{
		static DefinitionTable<EditorPickupDefinition> table(
			"EditorPickups", "EditorPickup", "@Name", "Definitions/editor_pickups.xml", 3);
		return table;
	}
}
