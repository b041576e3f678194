#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>

namespace vek
{
	// How a named particle effect is placed in the world: its drawing order,
	// lighting, visibility and freezing, and which particle effect it makes.
	// Every field is an optional child element; it never throws and logs
	// nothing.
	class ParticleEffectDefinition : public DefinitionBase_AutoDecl<ParticleEffectDefinition>
	{
	public:
		// Relative to the world, named "front", "middle" and "behind" exactly;
		// any other text keeps the order it had.
		enum class Ordering : int32_t
		{
			Front = 0,
			Middle = 1,
			Behind = 2,
		};

		// The upgrade from which on the effect is visible.
		mapped_const_string_ref visibleFromUpgrade;
		Ordering ordering = Ordering::Front;
		// Within its ordering.
		int32_t customRenderingPriority = 0;
		bool isLit = false;
		bool isLight = false;
		bool hideOnDisable = false;
		bool forceRestart = false;
		bool ignoreRotation = false;
		bool dontMirror = false;
		bool hideInFoW = false;
		bool cutsceneFreeze = false;
		// The owner sets the effect's colour itself.
		bool manualColorHandling = false;
		// As the file gives it; see GetParticleEffect.
		mapped_const_string_ref particleEffect;

		// The particle effect to make: the one named, or when none is, the one
		// named like this definition.
		const mapped_const_string_ref& GetParticleEffect() const { return particleEffect.empty() ? name : particleEffect; }

		void Parse(pugi::xml_node element) override;
	};

	// "Definitions/particles.xml", load group 1: before the entity definitions
	// whose effects name these.
	template<>
	DefinitionTable<ParticleEffectDefinition>& DefinitionTable<ParticleEffectDefinition>::Instance();
}
