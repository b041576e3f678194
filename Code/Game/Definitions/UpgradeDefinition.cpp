/*
 * Reads upgrades with their tiers and locked entries, and answers lookups by name. Parse takes the
 * single values first, then appends the lists, and checks the tiers last, when inherited and own
 * ones are both present. The find methods walk the lists from the front, so document order decides
 * which of two duplicates is returned.
 */
#include "Game/Definitions/UpgradeDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Log.h"
#include "Game/Definitions/ChildValues.h"

namespace vek
{
	namespace
	{
		// Expects a freshly added tier, so absent children leave the struct's defaults, not values
		// from a template's tier.
		void ReadTier(const pugi::xml_node& element, UpgradeDefinition::Tier& tier)
		{
			ReadChildInt(element, "MoneyCost", tier.moneyCost);
			ReadChildInt(element, "CogCost", tier.cogCost);
			ReadChildName(element, "NameStringId", tier.nameStringId);
			ReadChildName(element, "DescStringId", tier.descStringId);
			ReadChildName(element, "NextLevelDescStringId", tier.nextLevelDescStringId);
			ReadChildName(element, "Icon", tier.icon);
			tier.value = Xml::GetChildFloat(element, "Value", tier.value);
			tier.value2 = Xml::GetChildFloat(element, "Value2", tier.value2);
			ReadChildName(element, "Reference", tier.reference);
			ReadChildName(element, "Achievement", tier.achievement);
			// Each element adds an entry, even one without "Id", which gets a default-constructed
			// name.
			for (pugi::xml_node sub = element.child("SubUpgrade"); sub; sub = sub.next_sibling("SubUpgrade"))
				tier.subUpgrades.push_back(Xml::GetAttributeInterned(sub, "Id", mapped_const_string_ref()));
			// Without "Tier" the requirement is 1, which is met by owning the named upgrade at
			// all.
			for (pugi::xml_node need = element.child("Prerequisite"); need; need = need.next_sibling("Prerequisite"))
				tier.prerequisites[Xml::GetAttributeInterned(need, "Upgrade", mapped_const_string_ref())] =
					Xml::GetAttributeInt(need, "Tier", 1);
			ReadChildInt(element, "RequiredExperienceLevel", tier.requiredExperienceLevel);
			ReadChildBool(element, "RequireWaterEnabled", tier.requireWaterEnabled);
			// The braces fill the struct by position, so the order must stay part, then texture.
			// The texture's text is copied into a std::string.
			for (pugi::xml_node part = element.child("BodyPartReplacement"); part;
				 part = part.next_sibling("BodyPartReplacement"))
				tier.bodyPartReplacements.push_back({Xml::GetAttributeInterned(part, "Part", mapped_const_string_ref()),
					Xml::GetAttributeText(part, "Texture", "")});
			for (pugi::xml_node part = element.child("DisableBodyPart"); part; part = part.next_sibling("DisableBodyPart"))
				tier.disableBodyParts.push_back(InternString(part.child_value()));
		}
	}

	void UpgradeDefinition::Parse(pugi::xml_node element)
	{
		ReadChildBool(element, "IsTopLevelUpgrade", isTopLevelUpgrade);
		ReadChildBool(element, "HideWhenAllLocked", hideWhenAllLocked);
		ReadChildBool(element, "ConfirmEnable", confirmEnable);
		ReadChildInt(element, "HideUntilLevel", hideUntilLevel);
		ReadChildInt(element, "UITierOffset", uiTierOffset);
		ReadChildName(element, "CategoryStringId", categoryStringId);
		ReadChildName(element, "DescStringId", descStringId);
		ReadChildName(element, "NextLevelDescStringId", nextLevelDescStringId);
		ReadChildName(element, "UseToolFixedButton", useToolFixedButton);

		for (pugi::xml_node part = element.child("DisableBodyPartTierZero"); part;
			 part = part.next_sibling("DisableBodyPartTierZero"))
			disableBodyPartTierZero.push_back(InternString(part.child_value()));

		// Only the first "LockedUpgrades" element is read. If there is none, the node is null and
		// the loop does not run.
		const pugi::xml_node locked = element.child("LockedUpgrades");
		for (pugi::xml_node item = locked.child("LockedUpgrade"); item; item = item.next_sibling("LockedUpgrade"))
		{
			// A new entry per element, so an omitted attribute falls back to the struct's default
			// and not to the preceding element's value.
			LockedUpgrade entry;
			entry.id = Xml::GetAttributeInterned(item, "Id", entry.id);
			entry.afterTier = Xml::GetAttributeInt(item, "AfterTier", entry.afterTier);
			entry.isSecret = Xml::GetAttributeBool(item, "IsSecret", entry.isSecret);
			// Kept all the same: the tools screen shows it as an unnamed lock.
			if (entry.id.empty())
				VEK_LOG_WARNING("Missing Id on LockedUpgrade on upgrade: " << name);
			lockedUpgrades.push_back(entry);
		}

		for (pugi::xml_node item = element.child("Tier"); item; item = item.next_sibling("Tier"))
		{
			// Added first and filled in place. Tiers are not merged by position: a template with
			// two tiers and an element with one give three, the new one being tier 3.
			tiers.emplace_back();
			ReadTier(item, tiers.back());
		}

		// The upgrade state and the tools screen index tiers from 1 and cannot
		// do without one.
		if (tiers.empty())
			VEK_LOG_FATAL("Upgrades need to have at least one tier");
		// Inherited tiers count too, so one from the template and one from the element are enough
		// for the warning. Only the first tier's cog cost is looked at.
		if (tiers.size() >= 2 && tiers.front().cogCost > 0)
			VEK_LOG_WARNING("Sub-upgrades with cog costs should only have one tier; higher tiers are unused");
	}

	// The index is turned into a tier number: a name listed in tiers[2] gives 3. Not found is -1
	// because 0 already means a tier that is not owned.
	int32_t UpgradeDefinition::FindTierOfSubUpgrade(const mapped_const_string_ref& name) const
	{
		for (std::size_t i = 0; i < tiers.size(); ++i)
			for (const mapped_const_string_ref& sub : tiers[i].subUpgrades)
				if (sub == name)
					return static_cast<int32_t>(i) + 1;
		return -1;
	}

	// The pointer leads into the vector, so it is valid only while the record lives and its locked
	// upgrades are not changed.
	const UpgradeDefinition::LockedUpgrade* UpgradeDefinition::FindLockedUpgrade(
		const mapped_const_string_ref& name) const
	{
		for (const LockedUpgrade& entry : lockedUpgrades)
			if (entry.id == name)
				return &entry;
		return nullptr;
	}

	template<>
	DefinitionTable<UpgradeDefinition>& DefinitionTable<UpgradeDefinition>::Instance()
	{
		// Constructed on the first call and kept for the rest of the program, so references to the
		// table can be held.
		static DefinitionTable<UpgradeDefinition> table(
			"UpgradeDefinitions", "Upgrade", "@Name", "Definitions/upgrades.xml", 3);
		return table;
	}

	const UpgradeDefinition* FindUpgradeDefinition(const mapped_const_string_ref& name)
	{
		const DefinitionTable<UpgradeDefinition>& table = DefinitionTable<UpgradeDefinition>::Instance();
		// An empty table is answered here, before Find is reached.
		return table.Size() == 0 ? nullptr : table.Find(name);
	}
}
