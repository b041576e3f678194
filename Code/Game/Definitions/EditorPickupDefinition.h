#pragma once

#include "Common/Shared/Data/DefinitionTable.h"

namespace vek
{
	// A name the level editor, the levels and the outsets give a pickup, and the
	// collectible it stands for. Read from an "EditorPickup" element; without
	// "Value" the value stays empty (or the template's).
	class EditorPickupDefinition : public DefinitionBase_AutoDecl<EditorPickupDefinition>
	{
	public:
		// The name of the collectible definition.
		mapped_const_string_ref value;

		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/editor_pickups.xml", load group 3.
	template<>
	DefinitionTable<EditorPickupDefinition>& DefinitionTable<EditorPickupDefinition>::Instance();
}
