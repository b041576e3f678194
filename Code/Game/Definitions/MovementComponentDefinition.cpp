/*
 * Reads the movement values of a character from XML, each over the value the field already holds,
 * then warns about a run speed that could not fall back. The check comes last because it needs
 * both final values: maxRunSpeed 200 with runSpeedDeceleration 0 warns, even if one of them came
 * from a template. It changes neither, so users of the fields must cope with that pair.
 */
#include "Game/Definitions/MovementComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Game/Definitions/ChildValues.h"
#include "Game/Definitions/DamageParametersParse.h"

namespace vek
{
	void MovementComponentDefinition::Parse(pugi::xml_node element)
	{
		walkAcceleration = Xml::GetChildFloat(element, "WalkAcceleration", walkAcceleration);
		walkSpeed = Xml::GetChildFloat(element, "WalkSpeed", walkSpeed);
		jumpSpeed = Xml::GetChildFloat(element, "JumpSpeed", jumpSpeed);
		jumpCooldown = Xml::GetChildFloat(element, "JumpCooldown", jumpCooldown);
		maxRunSpeed = Xml::GetChildFloat(element, "MaxRunSpeed", maxRunSpeed);
		runSpeedDeceleration = Xml::GetChildFloat(element, "RunSpeedDeceleration", runSpeedDeceleration);
		// Both numbers are attributes of one element, so a file may give Constant and leave Linear
		// as it was.
		const pugi::xml_node decline = element.child("CapSpeedDecline");
		capSpeedDeclineConstant = Xml::GetAttributeFloat(decline, "Constant", capSpeedDeclineConstant);
		capSpeedDeclineLinear = Xml::GetAttributeFloat(decline, "Linear", capSpeedDeclineLinear);
		checkEdgeTimer = Xml::GetChildFloat(element, "CheckEdgeTimer", checkEdgeTimer);
		checkEdgeDistance = Xml::GetChildFloat(element, "CheckEdgeDistance", checkEdgeDistance);
		ReadChildBool(element, "CheckEdgeWithDirection", checkEdgeWithDirection);
		ReadChildBool(element, "CheckOnGround", checkOnGround);
		ReadChildBool(element, "DisableMovementFactors", disableMovementFactors);
		ReadChildBool(element, "StillWhenMoved", stillWhenMoved);
		ReadChildName(element, "JumpSound", jumpSound);
		ReadChildBool(element, "EnableKnockback", enableKnockback);
		ParseDamageParameters(moveCrushDamage, element.child("MoveCrushDamage"));
		ParseDamageParameters(jumpCrushDamage, element.child("JumpCrushDamage"));
		moveCrushKeptVelocity = Xml::GetChildFloat(element, "MoveCrushKeptVelocity", moveCrushKeptVelocity);
		ReadChildName(element, "MoveCrushQuake", moveCrushQuake);
		turbulence = Xml::GetChildVector2(element, "Turbulence", turbulence);
		// turbulence comes from the element's text and turbulenceMax from an attribute of the same
		// element, hence the second lookup.
		turbulenceMax = Xml::GetAttributeVector2(element.child("Turbulence"), "Max", turbulenceMax);

		// Without a deceleration a run speed once reached would never fall
		// back to the walking speed.
		if (runSpeedDeceleration == 0.0f && maxRunSpeed > 0.0f)
			VEK_LOG_WARNING("MovementDefinition: Cannot have MaxRunSpeed > 0 and RunSpeedDeceleration = 0.");
	}
}
