#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Vector2.h"

namespace vek
{
	// An entity a ghost can possess. Read from its element inside an entity
	// definition; an absent child keeps the template's value.
	class PossessComponentDefinition : public IDefinition
	{
	public:
		void Parse(pugi::xml_node element) override;

		float possessTime = 0.0f;
		// Attribute of "PossessTime".
		bool duringAlarm = false;
		bool cameraFocus = false;
		bool hideGhostDuringAlarm = false;
		fpVector2 offset{0.0f, 0.0f};
	};
}
