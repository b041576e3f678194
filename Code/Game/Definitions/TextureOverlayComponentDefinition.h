#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>

namespace vek
{
	// A texture laid over the screen or the world for an entity. Read from the
	// "TextureOverlayComponent" element inside an entity definition; an absent
	// field keeps what the template or the defaults gave. It never throws.
	class TextureOverlayComponentDefinition : public IDefinition
	{
	public:
		mapped_const_string_ref texture;
		int32_t renderingPriority = 0;
		float depth = 0.0f;
		float scale = 0.0f;
		// In world space rather than on the screen.
		bool worldspace = false;

		void Parse(pugi::xml_node element) override;
	};
}
