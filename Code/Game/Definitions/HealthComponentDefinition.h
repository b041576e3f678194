#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"
#include "Common/Shared/Vector2.h"

#include <vector>

namespace vek
{
	// The parameters of a health component: health, armor, hurt reactions and
	// knockback rules. Read from its element inside an entity definition; each
	// field a child element whose text is the value, an absent one keeping the
	// value the template or the defaults gave.
	class HealthComponentDefinition : public IDefinition
	{
	public:
		// The knockback the entity gives its attacker for some damage types.
		struct KnockbackAttacker
		{
			std::vector<mapped_const_string_ref> damageTypes;
			fpVector2 multiplier;
			mapped_const_string_ref sound;
			mapped_const_string_ref animation;
			bool noHitEffects = false;
		};

		// "KnockbackAttacker"'s attributes are read when it exists; its
		// "DamageTypes", cut at ';', extend the template's list unless the
		// text is empty.
		void Parse(pugi::xml_node element) override;

		// The maximum health, the base of reduction and percentage damage.
		float health = 0.0f;
		float invulnerableTime = 0.0f;
		float hurtShakeAmount = 0.0f;
		// Above 0: damage and the health left come in whole units of this.
		float quantifier = 0.0f;
		// Not 1: scales damage from attackers not on the player's side.
		float nonPlayerMultiplier = 1.0f;
		float energyToKill = 0.0f;
		mapped_const_string_ref hurtQuake;
		mapped_const_string_ref hurtSound;
		// The armor at creation, which picks the damage types' multipliers.
		mapped_const_string_ref armor;
		// A hit never takes the health below 0.1.
		bool buddha = false;
		bool invulnerableBlink = true;
		bool redTint = true;
		bool attachHook = false;
		bool percentAmountImmune = false;
		bool hurtByPickups = false;
		bool canDrown = false;
		bool canPoke = true;
		bool canBeInstakilled = false;
		bool hurtEventFromAllDamage = false;
		bool hurtEventFromAllEnemyDamage = false;
		bool barEnabled = false;
		bool preventLevelDone = false;
		KnockbackAttacker knockbackAttacker;
		float knockbackBaseMultiplier = 1.0f;
		bool knockbackRedirectsVelocity = false;
	};
}
