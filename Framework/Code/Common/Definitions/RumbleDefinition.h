#pragma once

#include "Common/Shared/Data/DefinitionTable.h"

namespace vek
{
	// The record of a controller rumble. So far it holds its name alone: its fields and their reader come
	// with the code that uses them.
	class RumbleDefinition : public DefinitionBase_AutoDecl<RumbleDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/rumbles.xml", load group 0.
	template<>
	DefinitionTable<RumbleDefinition>& DefinitionTable<RumbleDefinition>::Instance();
}
