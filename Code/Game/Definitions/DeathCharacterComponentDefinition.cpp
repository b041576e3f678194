/*
 * Interns the child's text whenever the child exists, so an empty element clears an inherited
 * name.
 */
#include "Game/Definitions/DeathCharacterComponentDefinition.h"

namespace vek
{
	void DeathCharacterComponentDefinition::Parse(pugi::xml_node element)
	{
		const pugi::xml_node input = element.child("AnimationInput");
		if (input)
			animationInput = InternString(input.child_value());
	}
}
