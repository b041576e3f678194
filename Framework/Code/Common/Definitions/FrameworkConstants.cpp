#include "Common/Definitions/FrameworkConstants.h"

namespace vek
{
	void FrameworkConstants::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<FrameworkConstants>& DefinitionTable<FrameworkConstants>::Instance()
	{
		static DefinitionTable<FrameworkConstants> table(
			"FrameworkConstants", "Settings", "@Name", "Definitions/framework_constants.xml", 0);
		return table;
	}
}
