#pragma once

#include "Common/Shared/Data/DefinitionTable.h"

namespace vek
{
	// A mover that roams back and forth. Read from its element inside an entity
	// definition; an absent child keeps the template's value.
	class RoamingComponentDefinition : public IDefinition
	{
	public:
		void Parse(pugi::xml_node element) override;

		float roamDistance = 0.0f;
		// Attributes of "RoamInterval", in seconds.
		float roamIntervalMin = 0.0f;
		float roamIntervalMax = 0.0f;
		bool startAtRandomPosition = false;
		bool stopNearPlayer = false;
		bool randomStartDirection = false;
	};
}
