#pragma once

#include "Common/Containers/HashMapRH.h"
#include "Common/Shared/Data/DefinitionTable.h"
#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	// An upgrade the player buys at the workbench: a tool and its levels, or a
	// sub-upgrade of a tool. Its name is also the key under which the player's
	// upgrade state keeps the owned tier (0 = not owned, 1 = the first tier,
	// which is tiers[0]). Parse reads every field as optional; the tiers, the
	// locked upgrades and the tier-zero body parts are appended to a template's.
	// An upgrade without any tier is FATAL (Parse throws FatalError), every other
	// problem a WARNING.
	class UpgradeDefinition : public DefinitionBase_AutoDecl<UpgradeDefinition>
	{
	public:
		// A rig part whose texture an owned tier replaces; the texture's path is
		// relative to the rig file's folder.
		struct BodyPartReplacement
		{
			mapped_const_string_ref part;
			std::string texture;
		};

		struct Tier
		{
			int32_t moneyCost = 0;
			int32_t cogCost = 0;
			mapped_const_string_ref nameStringId;
			mapped_const_string_ref descStringId;
			mapped_const_string_ref nextLevelDescStringId;
			mapped_const_string_ref icon;
			// The effect values, read by the code that uses the upgrade.
			float value = 0.0f;
			float value2 = 0.0f;
			mapped_const_string_ref reference;
			mapped_const_string_ref achievement;
			// The sub-upgrades this tier of a tool makes available.
			std::vector<mapped_const_string_ref> subUpgrades;
			// Upgrade name to the tier the player must own of it before buying
			// this tier; a name given twice keeps the later tier.
			HashMapRH<mapped_const_string_ref, int32_t> prerequisites{0.89f};
			int32_t requiredExperienceLevel = 0;
			// The tier counts as locked while the player cannot use water.
			bool requireWaterEnabled = false;
			std::vector<BodyPartReplacement> bodyPartReplacements;
			// Rig parts hidden while this tier is owned.
			std::vector<mapped_const_string_ref> disableBodyParts;
		};

		// A sub-upgrade (and blueprint) that stays locked until its blueprint is
		// found; shown after the tool's tier afterTier.
		struct LockedUpgrade
		{
			mapped_const_string_ref id;
			int32_t afterTier = 0;
			// Giving the blueprint advances the player's secret counter.
			bool isSecret = false;
		};

		bool isTopLevelUpgrade = false;
		bool hideWhenAllLocked = false;
		bool confirmEnable = false;
		// Above 0: the tiers count as locked below this experience level.
		int32_t hideUntilLevel = 0;
		int32_t uiTierOffset = 0;
		mapped_const_string_ref categoryStringId;
		mapped_const_string_ref descStringId;
		mapped_const_string_ref nextLevelDescStringId;
		std::vector<Tier> tiers;
		std::vector<LockedUpgrade> lockedUpgrades;
		// Rig parts hidden while the upgrade is not owned.
		std::vector<mapped_const_string_ref> disableBodyPartTierZero;
		mapped_const_string_ref useToolFixedButton;

		void Parse(pugi::xml_node element) override;

		// The 1-based number of the first tier that lists the sub-upgrade, or -1.
		// Pooled names are equal exactly when their texts are.
		int32_t FindTierOfSubUpgrade(const mapped_const_string_ref& name) const;
		bool IsLockedUpgrade(const mapped_const_string_ref& name) const { return FindLockedUpgrade(name) != nullptr; }
		// The first locked upgrade with that id, or null.
		const LockedUpgrade* FindLockedUpgrade(const mapped_const_string_ref& name) const;
	};

	// "Definitions/upgrades.xml", load group 3.
	template<>
	DefinitionTable<UpgradeDefinition>& DefinitionTable<UpgradeDefinition>::Instance();

	// The upgrade of that name; null while the table holds no records and for
	// a name it does not hold. Looks up, never allocates.
	const UpgradeDefinition* FindUpgradeDefinition(const mapped_const_string_ref& name);
}
