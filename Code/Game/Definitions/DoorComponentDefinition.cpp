/*
 * Lays a door's walk times, sound cue and flag over the record, each from its own child element.
 */
#include "Game/Definitions/DoorComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void DoorComponentDefinition::Parse(pugi::xml_node element)
	{
		walkTime = Xml::GetChildFloat(element, "WalkTime", walkTime);
		exitWalkTime = Xml::GetChildFloat(element, "ExitWalkTime", exitWalkTime);
		ReadChildName(element, "OnEnterCue", onEnterCue);
		ReadChildBool(element, "HellCaveDoor", hellCaveDoor);
	}
}
