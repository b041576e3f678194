#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a tutorial shown on the screen. So far it holds its name alone: its fields and their
	// reader come with the code that uses them.
	class ScreenTutorialDefinition : public DefinitionBase_AutoDecl<ScreenTutorialDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/screen_tutorials.xml", load group 3.
	template<>
	DefinitionTable<ScreenTutorialDefinition>& DefinitionTable<ScreenTutorialDefinition>::Instance();
}
