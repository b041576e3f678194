#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of the experience levels of the player. So far it holds its name alone: its fields and
	// their reader come with the code that uses them.
	class ExperienceDefinition : public DefinitionBase_AutoDecl<ExperienceDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/experience.xml", load group 3.
	template<>
	DefinitionTable<ExperienceDefinition>& DefinitionTable<ExperienceDefinition>::Instance();
}
