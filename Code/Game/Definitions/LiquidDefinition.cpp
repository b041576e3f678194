/*
 * Reads a liquid's physics, effects and periodic damage, and owns the table of liquids. Each value
 * is read over the present one, so a liquid built on a template needs to list only what differs.
 */
#include "Game/Definitions/LiquidDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"
#include "Game/Definitions/DamageParametersParse.h"

namespace vek
{
	void LiquidDefinition::Parse(pugi::xml_node element)
	{
		gravityMultiplier = Xml::GetChildFloat(element, "GravityMultiplier", gravityMultiplier);
		maxSpeed = Xml::GetChildFloat(element, "MaxSpeed", maxSpeed);
		airResistanceMultiplier = Xml::GetChildFloat(element, "AirResistanceMultiplier", airResistanceMultiplier);
		exitImpulse = Xml::GetChildFloat(element, "ExitImpulse", exitImpulse);
		ReadChildBool(element, "RefillsPlayerWater", refillsPlayerWater);
		ReadChildName(element, "EnterEffect", enterEffect);
		ReadChildName(element, "ExitEffect", exitEffect);
		ReadChildName(element, "SurfaceParticleEffect", surfaceParticleEffect);
		ReadChildName(element, "InsideEffect", insideEffect);
		ReadChildName(element, "MovingAudioLoop", movingAudioLoop);
		surfaceOffset = Xml::GetChildFloat(element, "SurfaceOffset", surfaceOffset);
		surfaceEffectOffset = Xml::GetChildFloat(element, "SurfaceEffectOffset", surfaceEffectOffset);
		fadeOffset = Xml::GetChildFloat(element, "FadeOffset", fadeOffset);
		// Without this element both the damage and its cooldown stay as inherited.
		if (const pugi::xml_node damage = element.child("PeriodicDamage"))
		{
			// Fills the existing parameters in place; the cooldown is not part of them and is read
			// separately from the same element.
			ParseDamageParameters(periodicDamage, damage);
			periodicDamageCooldown = Xml::GetAttributeFloat(damage, "Cooldown", periodicDamageCooldown);
		}
	}

	template<>
	DefinitionTable<LiquidDefinition>& DefinitionTable<LiquidDefinition>::Instance()
	{
		// Created on first use, and the same table is returned from then on.
		static DefinitionTable<LiquidDefinition> table(
			"LiquidDefinitions", "Liquid", "@Name", "Definitions/liquids.xml", 3);
		return table;
	}
}
