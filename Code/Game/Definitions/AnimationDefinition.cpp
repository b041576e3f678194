#include "Game/Definitions/AnimationDefinition.h"

namespace vek
{
	void AnimationDefinition::Parse(pugi::xml_node) {}

	template<>
	DefinitionTable<AnimationDefinition>& DefinitionTable<AnimationDefinition>::Instance()
	{
		static DefinitionTable<AnimationDefinition> table(
			"Animations", "Animation", "@Name", "Definitions/animations.xml", 2);
		return table;
	}
}
