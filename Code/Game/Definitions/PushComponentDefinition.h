#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>
#include <map>

namespace vek
{
	// An object that hits push along, with the textures it shows as it takes
	// hits. Read from its element inside an entity definition; an absent child
	// keeps the template's value.
	class PushComponentDefinition : public IDefinition
	{
	public:
		// Hit count to the texture shown from that many hits on.
		using TextureChanges = std::map<int32_t, mapped_const_string_ref>;

		// A "TextureChanges" element replaces the template's map; entries with
		// a hit count below 1 or repeated are skipped with a warning.
		void Parse(pugi::xml_node element) override;

		fpVector2 velocity{0.0f, 0.0f};
		fpVector2 easeBackVelocity{0.0f, 0.0f};
		int32_t hits = 0;
		mapped_const_string_ref fallShakeSound;
		mapped_const_string_ref moveEffect;
		mapped_const_string_ref moveSoundLoop;
		mapped_const_string_ref collideEffect;
		TextureChanges textureChanges;
	};
}
