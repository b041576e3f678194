#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of an earthquake. So far it holds its name alone: its fields and their reader come with the
	// code that uses them.
	class EarthquakeDefinition : public DefinitionBase_AutoDecl<EarthquakeDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/earthquakes.xml", load group 3.
	template<>
	DefinitionTable<EarthquakeDefinition>& DefinitionTable<EarthquakeDefinition>::Instance();
}
