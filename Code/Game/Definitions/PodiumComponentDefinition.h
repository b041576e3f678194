#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

namespace vek
{
	// The parameters of a podium component, read from its element inside an
	// entity definition: the entity placed in front of the podium. Without a
	// "FrontEntity" child the value stays (the default or the template's).
	// Nothing is reported.
	class PodiumComponentDefinition : public IDefinition
	{
	public:
		void Parse(pugi::xml_node element) override;

		// An entity definition name; empty for none.
		mapped_const_string_ref frontEntity;
	};
}
