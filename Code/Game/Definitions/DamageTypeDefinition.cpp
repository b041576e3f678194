/*
 * Builds a map from armor name to multipliers and answers look-ups in it; an armor without an
 * entry gives null.
 */
#include "Game/Definitions/DamageTypeDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	// With at least 11 buckets and a load factor of 1, eleven armors fit before the map rehashes.
	DamageTypeDefinition::DamageTypeDefinition() : multipliers(11)
	{
		multipliers.max_load_factor(1.0f);
	}

	void DamageTypeDefinition::Parse(pugi::xml_node element)
	{
		for (const pugi::xml_node child : element.children("Multiplier"))
		{
			const char* armorText = nullptr;
			// Throws when the attribute is missing, so the null armorText never reaches
			// InternString.
			Xml::GetRequiredAttributeText(child, "AgainstArmor", armorText);
			DamageTypeMultiplier entry;
			entry.armor = InternString(armorText);
			entry.value = Xml::GetRequiredAttributeFloat(child, "Value");
			// Value must be read first, as it is the fallback: Value="0.5" alone gives knockback
			// 0.5 too.
			entry.knockbackValue = Xml::GetAttributeFloat(child, "KnockbackValue", entry.value);
			// Replaces the whole entry, so an inherited KnockbackValue does not survive when its
			// armor is given again.
			multipliers[entry.armor] = entry;
		}
		ReadChildBool(element, "SkipDeathAnimation", skipDeathAnimation);
	}

	const DamageTypeMultiplier* DamageTypeDefinition::FindMultiplier(const mapped_const_string_ref& armor) const
	{
		const auto found = multipliers.find(armor);
		return found == multipliers.end() ? nullptr : &found->second;
	}

	template<>
	DefinitionTable<DamageTypeDefinition>& DefinitionTable<DamageTypeDefinition>::Instance()
	{
		static DefinitionTable<DamageTypeDefinition> table(
			"DamageTypes", "DamageType", "@Name", "Definitions/damage_types.xml", 3);
		return table;
	}
}
