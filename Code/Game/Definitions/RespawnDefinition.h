#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a set of entities that respawn. So far it holds its name alone: its fields and their
	// reader come with the code that uses them.
	class RespawnDefinition : public DefinitionBase_AutoDecl<RespawnDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/respawn.xml", load group 3.
	template<>
	DefinitionTable<RespawnDefinition>& DefinitionTable<RespawnDefinition>::Instance();
}
