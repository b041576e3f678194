#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>

namespace vek
{
	// An entity that teleports within a range, with its effects. Read from its
	// element inside an entity definition; an absent child keeps the
	// template's value.
	class TeleportComponentDefinition : public IDefinition
	{
	public:
		void Parse(pugi::xml_node element) override;

		float cooldown = 0.0f;
		float fadeInDelay = 0.0f;
		// Attributes of "Range".
		fpVector2 rangeMin{0.0f, 0.0f};
		fpVector2 rangeMax{0.0f, 0.0f};
		mapped_const_string_ref vanishEffect;
		mapped_const_string_ref vanishEffectDirection;
		mapped_const_string_ref appearEffect;
		uint32_t collideWith = 0;
	};
}
