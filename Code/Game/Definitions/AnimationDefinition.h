#pragma once

#include "Common/Shared/DefinitionTable.h"

namespace vek
{
	// The record of an animation of an entity's sprite. So far it holds its name alone: its fields and their
	// reader come with the code that uses them.
	class AnimationDefinition : public DefinitionBase_AutoDecl<AnimationDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/animations.xml", load group 2.
	template<>
	DefinitionTable<AnimationDefinition>& DefinitionTable<AnimationDefinition>::Instance();
}
