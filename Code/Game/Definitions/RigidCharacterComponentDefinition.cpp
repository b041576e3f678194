/*
 * Overlays the child elements of a character component on the values already in the record.
 */
#include "Game/Definitions/RigidCharacterComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void RigidCharacterComponentDefinition::Parse(pugi::xml_node element)
	{
		ReadChildName(element, "File", file);
		ReadChildInt(element, "Priority", priority);
		scale = Xml::GetChildFloat(element, "Scale", scale);
		offset = Xml::GetChildVector2(element, "Offset", offset);
		// Without a Blink element this is a null node, on which both attribute reads fall back to
		// the present values.
		const pugi::xml_node blink = element.child("Blink");
		blinkEnabled = Xml::GetAttributeBool(blink, "Enabled", blinkEnabled);
		blinkPartPrefix = Xml::GetAttributeInterned(blink, "PartPrefix", blinkPartPrefix);
		ReadChildName(element, "Animation", animation);
	}
}
