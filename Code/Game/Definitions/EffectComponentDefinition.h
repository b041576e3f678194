#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Game/Definitions/DirectionMode.h"

#include <vector>

namespace vek
{
	class ParticleEffectDefinition;

	// The particle effects attached to an entity and how they live with it.
	// Read from the "EffectComponent" element inside an entity definition; an
	// absent field keeps what the template or the defaults gave. The effects
	// are resolved against the particle-effect table while the entity is
	// read, so that table's group loads first; a name it does not hold is
	// logged as WARNING and left out. It never throws.
	class EffectComponentDefinition : public IDefinition
	{
	public:
		struct ParticleEffectEntry
		{
			// Owned by its table, which lives as long as the program.
			const ParticleEffectDefinition* definition = nullptr;
			float depth = 0.0f;
		};

		// Any "ParticleEffect" child replaces the whole inherited list.
		std::vector<ParticleEffectEntry> particleEffects;
		bool particlesStandAlone = false;
		// Updated even when not visible; always so when always visible.
		bool particlesAlwaysUpdate = false;
		bool particlesAlwaysVisible = false;
		// The entity goes when its effects end.
		bool destroyEntityOnEnd = true;
		bool requireLamp = false;
		bool visibleThroughHiddenMask = false;
		// Read only from a non-empty text.
		DirectionMode directionMode = DirectionMode::Flip;

		void Parse(pugi::xml_node element) override;
	};
}
