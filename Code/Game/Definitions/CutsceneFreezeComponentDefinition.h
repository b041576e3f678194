#pragma once

#include "Common/Shared/Data/DefinitionTable.h"

namespace vek
{
	// Whether entities of a type stand still while a cutscene plays. Read
	// from the "Enable" attribute of its element inside an entity definition:
	// absent keeps the value (true for a new record), present reads as
	// ParseBool, so Enable="" is false. Nothing is logged.
	class CutsceneFreezeComponentDefinition : public IDefinition
	{
	public:
		void Parse(pugi::xml_node element) override;

		bool enable = true;
	};
}
