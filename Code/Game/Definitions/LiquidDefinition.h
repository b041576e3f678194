#pragma once

#include "Common/Shared/DamageParameters.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

namespace vek
{
	// A liquid of the world (water, lava and the like): its physics factors,
	// effects, sounds and the damage it deals periodically to what is inside.
	// Read from a "Liquid" item; an absent child keeps the template's value.
	class LiquidDefinition : public DefinitionBase_AutoDecl<LiquidDefinition>
	{
	public:
		void Parse(pugi::xml_node element) override;

		float gravityMultiplier = 1.0f;
		float maxSpeed = 0.0f;
		float airResistanceMultiplier = 1.0f;
		float exitImpulse = 0.0f;
		bool refillsPlayerWater = false;
		mapped_const_string_ref enterEffect;
		mapped_const_string_ref exitEffect;
		mapped_const_string_ref surfaceParticleEffect;
		mapped_const_string_ref insideEffect;
		mapped_const_string_ref movingAudioLoop;
		DamageParameters periodicDamage;
		// Attribute "Cooldown" of "PeriodicDamage": seconds between two hits.
		float periodicDamageCooldown = 1.0f;
		float surfaceOffset = 0.0f;
		float surfaceEffectOffset = 0.0f;
		float fadeOffset = 0.0f;
	};

	// "Definitions/liquids.xml", load group 3.
	template<>
	DefinitionTable<LiquidDefinition>& DefinitionTable<LiquidDefinition>::Instance();
}
