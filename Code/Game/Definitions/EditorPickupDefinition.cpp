/*
 * Reads a single name per record and provides the table of these records, built on the first call
 * of Instance.
 */
#include "Game/Definitions/EditorPickupDefinition.h"

#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void EditorPickupDefinition::Parse(pugi::xml_node element) { ReadChildName(element, "Value", value); }

	template<>
	DefinitionTable<EditorPickupDefinition>& DefinitionTable<EditorPickupDefinition>::Instance()
	{
		static DefinitionTable<EditorPickupDefinition> table(
			"EditorPickups", "EditorPickup", "@Name", "Definitions/editor_pickups.xml", 3);
		return table;
	}
}
