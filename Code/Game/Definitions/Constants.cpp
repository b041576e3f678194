#include "Game/Definitions/Constants.h"

namespace vek
{
	void Constants::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<Constants>& DefinitionTable<Constants>::Instance()
	{
		static DefinitionTable<Constants> table(
			"Constants", "Settings", "@Name", "Definitions/constants.xml", 1);
		return table;
	}
}
