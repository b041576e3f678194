#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

namespace vek
{
	// The parameters of a death character component, read from its element
	// inside an entity definition: the animation input the figure switches on.
	//
	// The reader takes the text of the "AnimationInput" child (its first text
	// or character-data node; "" when it has none); without such a child the
	// value held stays, a template's or the empty default. It reads nothing
	// else, never fails and logs nothing.
	class DeathCharacterComponentDefinition : public IDefinition
	{
	public:
		mapped_const_string_ref animationInput;

		void Parse(pugi::xml_node element) override;
	};
}
