/*
 * Reads a teleporter's timing, range, effects and collision mask, with each member's current value
 * standing in for an absent child.
 */
#include "Game/Definitions/TeleportComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"
#include "Game/Definitions/CollisionType.h"

namespace vek
{
	void TeleportComponentDefinition::Parse(pugi::xml_node element)
	{
		cooldown = Xml::GetChildFloat(element, "Cooldown", cooldown);
		fadeInDelay = Xml::GetChildFloat(element, "FadeInDelay", fadeInDelay);
		// The two ends fall back separately: a "Range" with only "Max" keeps the inherited
		// minimum.
		const pugi::xml_node range = element.child("Range");
		rangeMin = Xml::GetAttributeVector2(range, "Min", rangeMin);
		rangeMax = Xml::GetAttributeVector2(range, "Max", rangeMax);
		ReadChildName(element, "VanishEffect", vanishEffect);
		ReadChildName(element, "VanishEffectDirection", vanishEffectDirection);
		ReadChildName(element, "AppearEffect", appearEffect);
		collideWith = Xml::GetChildCollisionTypeMask(element, "CollideWith", collideWith);
	}
}
