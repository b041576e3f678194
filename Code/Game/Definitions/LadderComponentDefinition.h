#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

namespace vek
{
	// A ladder: the sound played while climbing it. Read from its element
	// inside an entity definition; an absent child keeps the template's value.
	class LadderComponentDefinition : public IDefinition
	{
	public:
		void Parse(pugi::xml_node element) override;

		mapped_const_string_ref climbSound;
	};
}
