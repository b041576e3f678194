#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

namespace vek
{
	// A turret that scans for targets, aims a bone and fires one weapon of the
	// entity's attack component. Read from its element inside an entity
	// definition; an absent child keeps the template's value, except that the
	// drop range follows the scan range unless given itself.
	class TurretComponentDefinition : public IDefinition
	{
	public:
		void Parse(pugi::xml_node element) override;

		mapped_const_string_ref aimBone;
		mapped_const_string_ref attackName;
		float baseAngle = 0.0f;
		float maximumAimAngle = 0.0f;
		float fireAngularTolerance = 0.0f;
		float aimSpeed = 0.0f;
		float scanRange = 0.0f;
		float dropRange = 0.0f;
		float dropTargetAngle = 0.0f;
		bool useDropTargetAngleForScan = false;
		bool startActive = true;
	};
}
