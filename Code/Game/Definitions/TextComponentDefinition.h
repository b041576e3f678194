#pragma once

#include "Common/Shared/Color.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/Vector2.h"

#include <string>

namespace vek
{
	// A text floating up from an entity and fading. Read from the
	// "TextComponent" element inside an entity definition; an absent field
	// keeps what the template or the defaults gave. It never throws.
	class TextComponentDefinition : public IDefinition
	{
	public:
		float lifeTime = 1.0f;
		float floatingSpeed = 100.0f;
		// Parts of the lifetime spent fading in and out.
		float fadeInFraction = 0.0f;
		float fadeOutFraction = 0.0f;
		bool animate = true;
		bool loop = false;
		// Overlapping texts are moved apart.
		bool unclump = true;
		std::string font = "body_medium";
		Color4 color = Color4::White();
		fpVector2 offset;

		void Parse(pugi::xml_node element) override;
	};
}
