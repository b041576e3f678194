#pragma once

#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <unordered_map>

namespace vek
{
	// How a kind of damage is scaled against one armor.
	struct DamageTypeMultiplier
	{
		// The armor's name, the same as the map's key.
		mapped_const_string_ref armor;
		// Factor on the damage amount.
		float value = 1.0f;
		// Factor on the knockback; the damage factor unless given.
		float knockbackValue = 1.0f;
	};

	// A kind of damage, the value of a damage record's damageType: per armor
	// name its multipliers (an armor without an entry scales by 1), and whether
	// a kill by it skips the death effect. Read from a "DamageType" item: each
	// "Multiplier" child creates or overwrites its armor's entry, so entries of
	// a template stay unless their armor is given again. A "Multiplier" without
	// "AgainstArmor" or "Value" throws the required-attribute error, which ends
	// the load of the file.
	class DamageTypeDefinition : public DefinitionBase_AutoDecl<DamageTypeDefinition>
	{
	public:
		using Multipliers = std::unordered_map<mapped_const_string_ref, DamageTypeMultiplier, MappedStringHash>;

		DamageTypeDefinition();

		void Parse(pugi::xml_node element) override;

		// The entry of that armor, or null.
		const DamageTypeMultiplier* FindMultiplier(const mapped_const_string_ref& armor) const;

		Multipliers multipliers;
		bool skipDeathAnimation = false;
	};

	// "Definitions/damage_types.xml", load group 3.
	template<>
	DefinitionTable<DamageTypeDefinition>& DefinitionTable<DamageTypeDefinition>::Instance();
}
