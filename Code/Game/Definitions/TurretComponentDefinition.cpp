/*
 * Reads a turret's aiming, scanning and firing settings over the record's current values. One
 * field depends on another, so the order of the reads matters.
 */
#include "Game/Definitions/TurretComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	void TurretComponentDefinition::Parse(pugi::xml_node element)
	{
		ReadChildName(element, "AimBone", aimBone);
		ReadChildName(element, "AttackName", attackName);
		baseAngle = Xml::GetChildFloat(element, "BaseAngle", baseAngle);
		maximumAimAngle = Xml::GetChildFloat(element, "MaximumAimAngle", maximumAimAngle);
		fireAngularTolerance = Xml::GetChildFloat(element, "FireAngularTolerance", fireAngularTolerance);
		aimSpeed = Xml::GetChildFloat(element, "AimSpeed", aimSpeed);
		scanRange = Xml::GetChildFloat(element, "ScanRange", scanRange);
		// Must come after "ScanRange", whose new value is the fallback. With a scan range of 400
		// and no "DropRange" the result is 400, even if the template's drop range was 600.
		dropRange = Xml::GetChildFloat(element, "DropRange", scanRange);
		dropTargetAngle = Xml::GetChildFloat(element, "DropTargetAngle", dropTargetAngle);
		ReadChildBool(element, "UseDropTargetAngleForScan", useDropTargetAngleForScan);
		ReadChildBool(element, "StartActive", startActive);
	}
}
