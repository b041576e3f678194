#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of the world map. So far it holds its name alone: its fields and their reader come with the
	// code that uses them.
	class WorldMapDefinition : public DefinitionBase_AutoDecl<WorldMapDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/world_map.xml", load group 3.
	template<>
	DefinitionTable<WorldMapDefinition>& DefinitionTable<WorldMapDefinition>::Instance();
}
