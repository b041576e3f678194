/*
 * Reads the climbing sound's name into the record from the ClimbSound child element.
 */
#include "Game/Definitions/LadderComponentDefinition.h"

#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void LadderComponentDefinition::Parse(pugi::xml_node element) { ReadChildName(element, "ClimbSound", climbSound); }
}
