/*
 * Reads a flyer's speed limits and bounce settings over the inherited values.
 */
#include "Game/Definitions/FlyMovementComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"

namespace vek
{
	void FlyMovementComponentDefinition::Parse(pugi::xml_node element)
	{
		acceleration = Xml::GetChildFloat(element, "Acceleration", acceleration);
		maxSpeed = Xml::GetChildFloat(element, "MaxSpeed", maxSpeed);
		// Without "Bounce" this is an empty node, on which attribute lookups find nothing, so both
		// values are kept.
		const pugi::xml_node bounce = element.child("Bounce");
		bounceMaxSpeedIncrease = Xml::GetAttributeFloat(bounce, "MaxSpeedIncrease", bounceMaxSpeedIncrease);
		bounceTime = Xml::GetAttributeFloat(bounce, "Time", bounceTime);
	}
}
