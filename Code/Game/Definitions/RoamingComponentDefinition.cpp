/*
 * Overlays the roaming settings of an element on the values already in the record.
 */
#include "Game/Definitions/RoamingComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void RoamingComponentDefinition::Parse(pugi::xml_node element)
	{
		roamDistance = Xml::GetChildFloat(element, "RoamDistance", roamDistance);
		const pugi::xml_node interval = element.child("RoamInterval");
		// The two ends are read independently: over an inherited 2 to 5, an element with just Max
		// 8 gives 2 to 8.
		roamIntervalMin = Xml::GetAttributeFloat(interval, "Min", roamIntervalMin);
		roamIntervalMax = Xml::GetAttributeFloat(interval, "Max", roamIntervalMax);
		ReadChildBool(element, "StartAtRandomPosition", startAtRandomPosition);
		ReadChildBool(element, "StopNearPlayer", stopNearPlayer);
		ReadChildBool(element, "RandomStartDirection", randomStartDirection);
	}
}
