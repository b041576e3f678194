#pragma once

#include "Common/Shared/Data/DefinitionTable.h"

namespace vek
{
	// The parameters of a death character component, read from its element inside an
	// entity definition. It holds no fields yet: they come with the component's own
	// code, and until then its element reads as nothing.
	class DeathCharacterComponentDefinition : public IDefinition
	{
	public:
		void Parse(pugi::xml_node) override {}
	};
}
