#include "Game/Definitions/TimeEffectDefinition.h"

namespace vek
{
	void TimeEffectDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<TimeEffectDefinition>& DefinitionTable<TimeEffectDefinition>::Instance()
	{
		static DefinitionTable<TimeEffectDefinition> table(
			"TimeEffectDefinitions", "TimeEffect", "@Name", "Definitions/time_effects.xml", 3);
		return table;
	}
}
