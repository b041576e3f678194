/*
 * Overlays a ghost's child elements on the values the record already holds, with one independent
 * read per field, so the order of the elements in the file does not matter.
 */
#include "Game/Definitions/GhostComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void GhostComponentDefinition::Parse(pugi::xml_node element)
	{
		// The field is both fallback and target: with 5 in the record and no RoamRadius child it
		// stays 5, and a child holding 8 makes it 8.
		roamRadius = Xml::GetChildFloat(element, "RoamRadius", roamRadius);
		speed = Xml::GetChildFloat(element, "Speed", speed);
		turnRadiusMin = Xml::GetChildFloat(element, "TurnRadiusMin", turnRadiusMin);
		turnRadiusMax = Xml::GetChildFloat(element, "TurnRadiusMax", turnRadiusMax);
		turnTimer = Xml::GetChildFloat(element, "TurnTimer", turnTimer);
		clearMoveTargetDistance = Xml::GetChildFloat(element, "ClearMoveTargetDistance", clearMoveTargetDistance);
		possessRange = Xml::GetChildFloat(element, "PossessRange", possessRange);
		possessWaitTime = Xml::GetChildFloat(element, "PossessWaitTime", possessWaitTime);
		possessMoveTimeMax = Xml::GetChildFloat(element, "PossessMoveTimeMax", possessMoveTimeMax);
		possessMoveSpeedMax = Xml::GetChildFloat(element, "PossessMoveSpeedMax", possessMoveSpeedMax);
		possessCooldown = Xml::GetChildFloat(element, "PossessCooldown", possessCooldown);
		teleportPredictTime = Xml::GetChildFloat(element, "TeleportPredictTime", teleportPredictTime);
		teleportPredictMaxSpeedSample =
			Xml::GetChildFloat(element, "TeleportPredictMaxSpeedSample", teleportPredictMaxSpeedSample);
		// Starts at 1 where the other numbers start at 0, so leaving it out of both the template
		// and the element gives 1.
		teleportPredictDownwardBias =
			Xml::GetChildFloat(element, "TeleportPredictDownwardBias", teleportPredictDownwardBias);
		ReadChildName(element, "PossessSound", possessSound);
	}
}
