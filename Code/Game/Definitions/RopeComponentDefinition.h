#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>

namespace vek
{
	// A rope and how it is drawn. Read from its element inside an entity
	// definition; an absent child keeps the template's value.
	class RopeComponentDefinition : public IDefinition
	{
	public:
		void Parse(pugi::xml_node element) override;

		mapped_const_string_ref texture;
		int32_t renderingPriority = 0;
		// Length cut from the front of the drawn rope.
		float trimFrontLength = 0.0f;
	};
}
