/*
 * Reads a floating text's timing, flags, font, colour and offset over the values already in the
 * record.
 */
#include "Game/Definitions/TextComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Parse.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void TextComponentDefinition::Parse(pugi::xml_node element)
	{
		lifeTime = Xml::GetChildFloat(element, "LifeTime", lifeTime);
		floatingSpeed = Xml::GetChildFloat(element, "FloatingSpeed", floatingSpeed);
		fadeInFraction = Xml::GetChildFloat(element, "FadeInFraction", fadeInFraction);
		fadeOutFraction = Xml::GetChildFloat(element, "FadeOutFraction", fadeOutFraction);
		ReadChildBool(element, "Animate", animate);
		ReadChildBool(element, "Loop", loop);
		ReadChildBool(element, "Unclump", unclump);
		// An absent child's text reads as empty, so without this check the font would be cleared
		// instead of staying, for example, "body_medium".
		if (const pugi::xml_node child = element.child("Font"))
			font = child.child_value();
		// The same check keeps the inherited colour from being replaced by a parse of empty text.
		if (const pugi::xml_node child = element.child("Color"))
			color = ParseColor4(child.child_value());
		offset = Xml::GetChildVector2(element, "Offset", offset);
	}
}
