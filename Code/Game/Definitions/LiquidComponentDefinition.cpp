/*
 * Stores only the liquid's name; nothing is looked up here.
 */
#include "Game/Definitions/LiquidComponentDefinition.h"

#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void LiquidComponentDefinition::Parse(pugi::xml_node element) { ReadChildName(element, "Type", type); }
}
