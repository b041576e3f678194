#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

namespace vek
{
	// The sounds of a gate opening and closing. Read from the "GateComponent"
	// element inside an entity definition; an absent field keeps what the
	// template or the defaults gave. It never throws.
	class GateComponentDefinition : public IDefinition
	{
	public:
		mapped_const_string_ref onOpeningCue;
		mapped_const_string_ref onClosingCue;

		void Parse(pugi::xml_node element) override;
	};
}
