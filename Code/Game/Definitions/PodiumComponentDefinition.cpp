/*
 * Fills the podium's single field through the shared child name reader.
 */
#include "Game/Definitions/PodiumComponentDefinition.h"

#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void PodiumComponentDefinition::Parse(pugi::xml_node element) { ReadChildName(element, "FrontEntity", frontEntity); }
}
