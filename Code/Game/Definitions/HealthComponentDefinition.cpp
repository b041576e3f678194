/*
 * Overlays a health element on the values already in the record. Single values are replaced one by
 * one, while the damage types of the attacker knockback accumulate. The knockback block is the one
 * part read from attributes; the rest is child element text.
 */
#include "Game/Definitions/HealthComponentDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/StringTools.h"
#include "Game/Definitions/ChildValues.h"

#include <string>

namespace vek
{
	void HealthComponentDefinition::Parse(pugi::xml_node element)
	{
		health = Xml::GetChildFloat(element, "Health", health);
		invulnerableTime = Xml::GetChildFloat(element, "InvulnerableTime", invulnerableTime);
		hurtShakeAmount = Xml::GetChildFloat(element, "HurtShakeAmount", hurtShakeAmount);
		quantifier = Xml::GetChildFloat(element, "Quantifier", quantifier);
		nonPlayerMultiplier = Xml::GetChildFloat(element, "NonPlayerMultiplier", nonPlayerMultiplier);
		energyToKill = Xml::GetChildFloat(element, "EnergyToKill", energyToKill);
		ReadChildName(element, "HurtQuake", hurtQuake);
		ReadChildName(element, "HurtSound", hurtSound);
		ReadChildName(element, "Armor", armor);
		// The bool reader takes the field itself and writes to it, unlike the float reads above,
		// which assign a returned value.
		ReadChildBool(element, "Buddha", buddha);
		ReadChildBool(element, "InvulnerableBlink", invulnerableBlink);
		ReadChildBool(element, "RedTint", redTint);
		ReadChildBool(element, "AttachHook", attachHook);
		ReadChildBool(element, "PercentAmountImmune", percentAmountImmune);
		ReadChildBool(element, "HurtByPickups", hurtByPickups);
		ReadChildBool(element, "CanDrown", canDrown);
		ReadChildBool(element, "CanPoke", canPoke);
		ReadChildBool(element, "CanBeInstakilled", canBeInstakilled);
		ReadChildBool(element, "HurtEventFromAllDamage", hurtEventFromAllDamage);
		ReadChildBool(element, "HurtEventFromAllEnemyDamage", hurtEventFromAllEnemyDamage);
		ReadChildBool(element, "BarEnabled", barEnabled);
		ReadChildBool(element, "PreventLevelDone", preventLevelDone);
		// An empty node tests false, so without this element the template's knockback stays whole.
		if (const pugi::xml_node knockback = element.child("KnockbackAttacker"))
		{
			// The empty default makes a missing attribute look like an empty one, and neither adds
			// a name. With "a" already in the list, "b;c" gives a, b, c. Names are not compared
			// with those held, so one listed again is stored twice.
			const char* types = Xml::GetAttributeText(knockback, "DamageTypes", "");
			if (*types != '\0')
				for (const std::string& type : SplitString(types, ";"))
					knockbackAttacker.damageTypes.push_back(InternString(type.c_str()));
			KnockbackAttacker& k = knockbackAttacker;
			k.multiplier = Xml::GetAttributeVector2(knockback, "Multiplier", k.multiplier);
			k.sound = Xml::GetAttributeInterned(knockback, "Sound", k.sound);
			k.animation = Xml::GetAttributeInterned(knockback, "Animation", k.animation);
			k.noHitEffects = Xml::GetAttributeBool(knockback, "NoHitEffects", k.noHitEffects);
		}
		// A sibling of KnockbackAttacker, read whether or not that block exists.
		knockbackBaseMultiplier = Xml::GetChildFloat(element, "KnockbackBaseMultiplier", knockbackBaseMultiplier);
		ReadChildBool(element, "KnockbackRedirectsVelocity", knockbackRedirectsVelocity);
	}
}
