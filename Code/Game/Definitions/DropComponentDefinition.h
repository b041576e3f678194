#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>

namespace vek
{
	// What a dying entity leaves behind: an entity, experience, orbs and
	// bloodstones. Read from its element inside an entity definition; each field
	// a child element whose text is the value (or an attribute of one, read
	// whenever that element exists); an absent one keeps the template's value.
	class DropComponentDefinition : public IDefinition
	{
	public:
		void Parse(pugi::xml_node element) override;

		fpVector2 dropOffset{0.0f, 0.0f};
		mapped_const_string_ref dropEntity;
		bool dropEntityFacingPlayer = false;
		float dropEntitySetSpeed = 0.0f;
		int32_t experience = 0;
		// Attribute of "Experience": whether the gain shows on the meter.
		bool showMeter = true;
		// Attributes of "OrbCount".
		int32_t random = 0;
		int32_t randomEasy = 0;
		int32_t health = 0;
		int32_t light = 0;
		int32_t water = 0;
		int32_t all = 0;
		bool disableLightOrbs = false;
		bool disableWaterOrbs = false;
		float bloodstoneDropRate = 0.0f;
		float bloodstoneThrowStrength = 0.0f;
		// Attributes of "BloodstoneThrowUpwardsFactor".
		float bloodstoneThrowUpwardsMin = 0.0f;
		float bloodstoneThrowUpwardsMax = 0.0f;
		mapped_const_string_ref bloodstoneResource;
		bool allowExtraOrbs = false;
		bool outsideScreen = false;
		bool bountyEnabled = false;
	};
}
