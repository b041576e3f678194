#include "Game/Definitions/CutsceneDefinition.h"

namespace vek
{
	void CutsceneDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<CutsceneDefinition>& DefinitionTable<CutsceneDefinition>::Instance()
	{
		static DefinitionTable<CutsceneDefinition> table(
			"CutsceneDefinitions", "CutsceneDefinition", "Name", "Definitions/cutscenes.xml", 0);
		return table;
	}
}
