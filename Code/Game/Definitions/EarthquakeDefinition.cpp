#include "Game/Definitions/EarthquakeDefinition.h"

namespace vek
{
	void EarthquakeDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<EarthquakeDefinition>& DefinitionTable<EarthquakeDefinition>::Instance()
	{
		static DefinitionTable<EarthquakeDefinition> table(
			"EarthquakeDefinitions", "Earthquake", "@Name", "Definitions/earthquakes.xml", 3);
		return table;
	}
}
