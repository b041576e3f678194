#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

namespace vek
{
	// The liquid an entity holds, by the name of its liquid definition, which
	// its users look up. Read from the "LiquidComponent" element inside an
	// entity definition; an absent field keeps what the template gave. It
	// never throws.
	class LiquidComponentDefinition : public IDefinition
	{
	public:
		mapped_const_string_ref type;

		void Parse(pugi::xml_node element) override;
	};
}
