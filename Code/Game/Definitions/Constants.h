#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of the game's tuning constants. So far it holds its name alone: its fields and their reader
	// come with the code that uses them.
	class Constants : public DefinitionBase_AutoDecl<Constants>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/constants.xml", load group 1.
	template<>
	DefinitionTable<Constants>& DefinitionTable<Constants>::Instance();
}
