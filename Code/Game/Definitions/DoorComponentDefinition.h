#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

namespace vek
{
	// A door between levels: the walk on entering and leaving and its sound.
	// Where a door leads is a property of each placed door, not of this
	// record. Read from the "DoorComponent" element inside an entity
	// definition; an absent field keeps what the template or the defaults
	// gave. It never throws.
	class DoorComponentDefinition : public IDefinition
	{
	public:
		float walkTime = 0.0f;
		float exitWalkTime = 0.0f;
		mapped_const_string_ref onEnterCue;
		bool hellCaveDoor = false;

		void Parse(pugi::xml_node element) override;
	};
}
