#pragma once

#include "Common/Shared/Data/DefinitionTable.h"

#include <cstdint>

namespace vek
{
	// An object that spreads: how many times. Read from the "SpreadComponent"
	// element inside an entity definition; an absent field keeps what the
	// template gave. It never throws.
	class SpreadComponentDefinition : public IDefinition
	{
	public:
		int32_t numSpreads = 0;

		void Parse(pugi::xml_node element) override;
	};
}
