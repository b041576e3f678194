/*
 * Reads a crusher's settings from its element, with each field's current value as the fallback.
 * The proximity flag splits crushers into proximity-based and timer-based ones, and a timing value
 * that the chosen sort does not use is logged but kept.
 */
#include "Game/Definitions/CrusherComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void CrusherComponentDefinition::Parse(pugi::xml_node element)
	{
		// Read first, because both warnings below depend on it.
		ReadChildBool(element, "Proximity", proximity);
		const pugi::xml_node near = element.child("Proximity");
		// If the child is absent, this is pugixml's null node, which has no attributes, so the
		// fallbacks stay.
		frequency = Xml::GetAttributeFloat(near, "Frequency", frequency);
		anticipationDistance = Xml::GetAttributeFloat(near, "AnticipationDistance", anticipationDistance);
		stompDistance = Xml::GetAttributeFloat(near, "StompDistance", stompDistance);

		const pugi::xml_node cycle = element.child("Cycle");
		totalTime = Xml::GetAttributeFloat(cycle, "TotalTime", totalTime);
		// Tests the merged value: a total time inherited from a template warns as well, even when
		// this element has no "Cycle".
		if (proximity && totalTime != 0.0f)
			VEK_LOG_WARNING("Proximity-based Crusher has CycleTotalTime, which is not used.");
		anticipationTime = Xml::GetAttributeFloat(cycle, "AnticipationTime", anticipationTime);
		holdTime = Xml::GetAttributeFloat(cycle, "HoldTime", holdTime);
		cooldown = Xml::GetAttributeFloat(cycle, "Cooldown", cooldown);
		if (!proximity && cooldown != 0.0f)
			VEK_LOG_WARNING("Timer-based Crusher has CycleCooldown, which is not used.");

		stompSpeed = Xml::GetChildFloat(element, "StompSpeed", stompSpeed);
		retractSpeed = Xml::GetChildFloat(element, "RetractSpeed", retractSpeed);
		const pugi::xml_node knockback = element.child("Knockback");
		knockbackBoundsOffset = Xml::GetAttributeFloat(knockback, "BoundsOffset", knockbackBoundsOffset);
		knockbackForceMultiplier = Xml::GetAttributeFloat(knockback, "ForceMultiplier", knockbackForceMultiplier);
		knockbackTime = Xml::GetAttributeFloat(knockback, "Time", knockbackTime);
		tileCrushHardness = Xml::GetAttributeInt(knockback, "TileCrushHardness", tileCrushHardness);
		ReadChildName(element, "StompEffect", stompEffect);
		ReadChildName(element, "StompQuake", stompQuake);
		ReadChildName(element, "FlyoffEffect", flyoffEffect);
		ReadChildName(element, "ActivateSoundCue", activateSoundCue);
	}
}
