/*
 * Reads a conveyor's settings from its element, passing each field's current value as the fallback
 * so that repeated reads layer.
 */
#include "Game/Definitions/ConveyorComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"
#include "Game/Definitions/CollisionType.h"

namespace vek
{
	void ConveyorComponentDefinition::Parse(pugi::xml_node element)
	{
		speed = Xml::GetChildFloat(element, "Speed", speed);
		startStopTime = Xml::GetChildFloat(element, "StartStopTime", startStopTime);
		conveyedObjectsMask = Xml::GetChildCollisionTypeMask(element, "ConveyedObjectsMask", conveyedObjectsMask);
		ReadChildBool(element, "Throw", throwObjects);
		ReadChildName(element, "EndPiece", endPiece);
		endPieceNormalSpeed = Xml::GetChildFloat(element, "EndPieceNormalSpeed", endPieceNormalSpeed);
		// Tested after all reads, so a zero inherited from a template is replaced too; negative
		// times pass unchanged.
		if (startStopTime == 0.0f)
			startStopTime = 1.0f;
	}
}
