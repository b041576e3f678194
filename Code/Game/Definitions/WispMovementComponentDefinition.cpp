/*
 * Reads a wisp's movement values and its two effect names from one element. Every numeric field
 * passes its present value as the fallback, so Parse changes only what the element states and can
 * run over a record filled before. No value is checked for range.
 */
#include "Game/Definitions/WispMovementComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void WispMovementComponentDefinition::Parse(pugi::xml_node element)
	{
		driftSpeed = Xml::GetChildFloat(element, "DriftSpeed", driftSpeed);
		driftSpeedTimeModulation = Xml::GetChildFloat(element, "DriftSpeedTimeModulation", driftSpeedTimeModulation);
		driftSpeedTimeFrequency = Xml::GetChildFloat(element, "DriftSpeedTimeFrequency", driftSpeedTimeFrequency);
		driftAngularSpeed = Xml::GetChildFloat(element, "DriftAngularSpeed", driftAngularSpeed);
		// Each gain is one child holding both axes.
		pFactor = Xml::GetChildVector2(element, "PFactor", pFactor);
		iFactor = Xml::GetChildVector2(element, "IFactor", iFactor);
		dFactor = Xml::GetChildVector2(element, "DFactor", dFactor);
		maxAcceleration = Xml::GetChildFloat(element, "MaxAcceleration", maxAcceleration);
		maxVelocity = Xml::GetChildFloat(element, "MaxVelocity", maxVelocity);
		circlingKeepDistance = Xml::GetChildFloat(element, "CirclingKeepDistance", circlingKeepDistance);
		ReadChildName(element, "AppearEffect", appearEffect);
		ReadChildName(element, "DisappearEffect", disappearEffect);
	}
}
