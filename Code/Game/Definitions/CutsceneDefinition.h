#pragma once

#include "Common/Shared/Data/DefinitionTable.h"

namespace vek
{
	// The record of a cutscene, named by its Name child element. So far it holds its name alone: its fields
	// and their reader come with the code that uses them.
	class CutsceneDefinition : public DefinitionBase_AutoDecl<CutsceneDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/cutscenes.xml", load group 0.
	template<>
	DefinitionTable<CutsceneDefinition>& DefinitionTable<CutsceneDefinition>::Instance();
}
