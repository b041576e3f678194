#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a flash of the whole screen. So far it holds its name alone: its fields and their reader
	// come with the code that uses them.
	class ScreenFlashDefinition : public DefinitionBase_AutoDecl<ScreenFlashDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/screen_flashes.xml", load group 3.
	template<>
	DefinitionTable<ScreenFlashDefinition>& DefinitionTable<ScreenFlashDefinition>::Instance();
}
