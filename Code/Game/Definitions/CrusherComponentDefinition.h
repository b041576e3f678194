#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>

namespace vek
{
	// A crusher that stomps, either when something comes near (proximity) or
	// on a timer cycle. Read from its element inside an entity definition; an
	// absent child keeps the template's value. Values that the chosen kind does
	// not use are kept as read, with a warning.
	class CrusherComponentDefinition : public IDefinition
	{
	public:
		void Parse(pugi::xml_node element) override;

		bool proximity = false;
		// Attributes of "Proximity".
		float frequency = 0.0f;
		float anticipationDistance = 0.0f;
		float stompDistance = 0.0f;
		// Attributes of "Cycle", in seconds.
		float totalTime = 0.0f;
		float anticipationTime = 0.5f;
		float holdTime = 0.5f;
		float cooldown = 0.0f;
		float stompSpeed = 800.0f;
		float retractSpeed = 800.0f;
		// Attributes of "Knockback".
		float knockbackBoundsOffset = 0.0f;
		float knockbackForceMultiplier = 0.0f;
		float knockbackTime = 0.0f;
		int32_t tileCrushHardness = 0;
		mapped_const_string_ref stompEffect;
		mapped_const_string_ref stompQuake;
		mapped_const_string_ref flyoffEffect;
		mapped_const_string_ref activateSoundCue;
	};
}
