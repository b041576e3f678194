#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <cstdint>

namespace vek
{
	// A texture drawn at an entity. Read from the "TextureComponent" element
	// inside an entity definition; an absent field keeps what the template or
	// the defaults gave. It never throws.
	class TextureComponentDefinition : public IDefinition
	{
	public:
		mapped_const_string_ref file;
		// Fractions of the texture's size.
		fpVector2 origin{0.5f, 0.5f};
		fpVector2 scale = fpVector2::One();
		int32_t priority = 0;
		// Sorted by vertical position when drawn.
		bool sortVertically = false;
		float depth = 0.0f;

		void Parse(pugi::xml_node element) override;
	};
}
