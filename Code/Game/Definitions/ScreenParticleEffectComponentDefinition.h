#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

namespace vek
{
	// The particle effect an entity shows across the screen, read from the
	// child elements of its element inside an entity definition. An absent
	// child keeps what the record holds (its default or its template's); a
	// child without text reads false or the empty name. The name is not
	// checked here: an unknown one is noticed when the effect is made. It
	// never throws.
	class ScreenParticleEffectComponentDefinition : public IDefinition
	{
	public:
		// What a placed entity without its own "StartActive" starts with.
		bool startSwitchedOn = false;
		// The effect a placed entity without its own "ParticleEffect" plays.
		mapped_const_string_ref particleEffectDefinition;

		void Parse(pugi::xml_node element) override;
	};
}
