/*
 * Reads one number, handing over the field to be updated in place.
 */
#include "Game/Definitions/SpreadComponentDefinition.h"

#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void SpreadComponentDefinition::Parse(pugi::xml_node element) { ReadChildInt(element, "NumSpreads", numSpreads); }
}
