#include "Game/Definitions/ScreenFlashDefinition.h"

namespace vek
{
	void ScreenFlashDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<ScreenFlashDefinition>& DefinitionTable<ScreenFlashDefinition>::Instance()
	{
		static DefinitionTable<ScreenFlashDefinition> table(
			"ScreenFlashes", "ScreenFlash", "@Name", "Definitions/screen_flashes.xml", 3);
		return table;
	}
}
