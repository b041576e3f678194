#pragma once

#include "Common/Shared/Data/DefinitionTable.h"

namespace vek
{
	// The fade of an entity's visual effect. Read from the
	// "VisualEffectComponent" element inside an entity definition; an absent
	// field keeps what the template or the defaults gave. A fade time of 0 or
	// less is logged as WARNING and kept. It never throws.
	class VisualEffectComponentDefinition : public IDefinition
	{
	public:
		// Seconds.
		float fadeTime = 1.0f;

		void Parse(pugi::xml_node element) override;
	};
}
