#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of the text settings. So far it holds its name alone: its fields and their reader come with
	// the code that uses them.
	class TextSettingsDefinition : public DefinitionBase_AutoDecl<TextSettingsDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/textsettings.xml", load group 0.
	template<>
	DefinitionTable<TextSettingsDefinition>& DefinitionTable<TextSettingsDefinition>::Instance();
}
