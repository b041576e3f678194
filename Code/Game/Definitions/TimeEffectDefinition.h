#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of a slow-down or speed-up of the game's time. So far it holds its name alone: its fields
	// and their reader come with the code that uses them.
	class TimeEffectDefinition : public DefinitionBase_AutoDecl<TimeEffectDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/time_effects.xml", load group 3.
	template<>
	DefinitionTable<TimeEffectDefinition>& DefinitionTable<TimeEffectDefinition>::Instance();
}
