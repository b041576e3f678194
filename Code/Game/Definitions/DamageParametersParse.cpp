/*
 * Lays one XML block over a damage record. The readers get the field's present value as fallback
 * or the field itself as target, which is how values from an earlier pass survive. Reduction is
 * the exception, since it also has to record that it was given.
 */
#include "Game/Definitions/DamageParametersParse.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"
#include "Game/Definitions/ElementType.h"

namespace vek
{
	void ParseDamageParameters(DamageParameters& damage, const pugi::xml_node& block)
	{
		damage.amount = Xml::GetChildFloat(block, "Amount", damage.amount);
		damage.amountEasy = Xml::GetChildFloat(block, "AmountEasy", damage.amountEasy);
		// For a missing child or a null block child_value gives an empty string and not null, so
		// reading its first character needs no check.
		const char* reduction = block.child("Reduction").child_value();
		if (*reduction != '\0')
		{
			// The flag tells a written 0 from no value at all: the text "0" gives reduction 0 with
			// reductionSet true. Nothing here clears the flag, so one set by a template stays set.
			damage.reduction = ParseInt(reduction);
			damage.reductionSet = true;
		}
		ReadChildInt(block, "ResourceReduction", damage.resourceReduction);
		damage.knockbackMultiplier = Xml::GetChildFloat(block, "KnockbackMultiplier", damage.knockbackMultiplier);
		damage.knockbackMultiplierTime =
			Xml::GetChildFloat(block, "KnockbackMultiplierTime", damage.knockbackMultiplierTime);
		damage.knockbackMinDirection =
			Xml::GetChildVector2(block, "KnockbackMinDirection", damage.knockbackMinDirection);
		damage.knockbackMaxDirection =
			Xml::GetChildVector2(block, "KnockbackMaxDirection", damage.knockbackMaxDirection);
		ReadChildInt(block, "KnockbackTileCrushHardness", damage.knockbackTileCrushHardness);
		damage.percentAmount = Xml::GetChildFloat(block, "PercentAmount", damage.percentAmount);
		damage.friendlyFireMultiplier =
			Xml::GetChildFloat(block, "FriendlyFireMultiplier", damage.friendlyFireMultiplier);
		damage.nonPlayerMultiplier = Xml::GetChildFloat(block, "NonPlayerMultiplier", damage.nonPlayerMultiplier);
		ReadChildInt(block, "TotalHits", damage.totalHits);
		ReadChildInt(block, "TileHardness", damage.tileHardness);
		ReadChildName(block, "DamageType", damage.damageType);
		ReadChildName(block, "DamageMaterialType", damage.damageMaterialType);
		// The record stores the mask signed while the reader works on unsigned bits, hence a cast
		// on the way in and out.
		damage.element = static_cast<int32_t>(
			Xml::GetChildElementTypeMask(block, "Element", static_cast<uint32_t>(damage.element)));
		ReadChildBool(block, "IgnoreSingleHit", damage.ignoreSingleHit);
		ReadChildBool(block, "IgnoreInvulnerable", damage.ignoreInvulnerable);
		ReadChildBool(block, "Poke", damage.poke);
		ReadChildBool(block, "MinorHit", damage.minorHit);
		ReadChildBool(block, "InstaDestroyPush", damage.instaDestroyPush);
		ReadChildBool(block, "OnlySingleHit", damage.onlySingleHit);
	}
}
