/*
 * Lays the possession settings of one XML element over the current ones, each field being its own
 * fallback; the alarm flag alone is an attribute, on PossessTime.
 */
#include "Game/Definitions/PossessComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void PossessComponentDefinition::Parse(pugi::xml_node element)
	{
		possessTime = Xml::GetChildFloat(element, "PossessTime", possessTime);
		duringAlarm = Xml::GetAttributeBool(element.child("PossessTime"), "DuringAlarm", duringAlarm);
		ReadChildBool(element, "CameraFocus", cameraFocus);
		ReadChildBool(element, "HideGhostDuringAlarm", hideGhostDuringAlarm);
		offset = Xml::GetChildVector2(element, "Offset", offset);
	}
}
