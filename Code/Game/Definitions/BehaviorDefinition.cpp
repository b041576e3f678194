#include "Game/Definitions/BehaviorDefinition.h"

#include "Common/Shared/Data/Xml.h"

namespace vek
{
	void BehaviorDefinition::Parse(pugi::xml_node element)
	{
		stackSize = Xml::GetAttributeInt(element, "StackSize", stackSize);
		persistent = Xml::GetAttributeBool(element, "Persistent", persistent);
		// A copy of a template keeps the template's main program.
		programSet.name = name.ToStdString();
		programSet.programs.resize(1);
		programSet.programs[0].name = programSet.name;
	}

	template<>
	DefinitionTable<BehaviorDefinition>& DefinitionTable<BehaviorDefinition>::Instance()
	{
		static DefinitionTable<BehaviorDefinition> table(
			"BehaviorDefinitions", "Behavior", "@Name", "Definitions/behaviors.xml", 2);
		return table;
	}
}
