/*
 * Reads the countdown, its triggers and its sound and rumble settings over the template's values.
 */
#include "Game/Definitions/FuseComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void FuseComponentDefinition::Parse(pugi::xml_node element)
	{
		fuseTime = Xml::GetChildFloat(element, "FuseTime", fuseTime);
		ReadChildBool(element, "TriggerOnHurt", triggerOnHurt);
		ReadChildBool(element, "TriggerOnProximity", triggerOnProximity);
		ReadChildBool(element, "CountdownOnProximity", countdownOnProximity);
		ReadChildBool(element, "AffectLight", affectLight);
		fuseAddOnHurt = Xml::GetChildFloat(element, "FuseAddOnHurt", fuseAddOnHurt);
		proximityRadius = Xml::GetChildFloat(element, "ProximityRadius", proximityRadius);
		ReadChildName(element, "CountdownAudioLoop", countdownAudioLoop);
		ReadChildName(element, "ShakeRumble", shakeRumble);
		// "ShakeRumble" is used twice: its text names the rumble and its attribute sets the
		// cooldown. If the element is absent the empty node has no attribute, and the current
		// cooldown, 1 by default, stays.
		shakeRumbleCooldown = Xml::GetAttributeFloat(element.child("ShakeRumble"), "Cooldown", shakeRumbleCooldown);
	}
}
