#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a pickup placed in the level editor. So far it holds its name alone: its fields and
	// their reader come with the code that uses them.
	class EditorPickupDefinition : public DefinitionBase_AutoDecl<EditorPickupDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/editor_pickups.xml", load group 3.
	template<>
	DefinitionTable<EditorPickupDefinition>& DefinitionTable<EditorPickupDefinition>::Instance();
}
