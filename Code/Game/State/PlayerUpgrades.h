#pragma once

#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/State/ArchiveNames.h"

#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vek
{
	class InputArchive;
	class OutputArchive;
	class OutsetDefinition;

	// Which upgrades the player owns and at which tier, which blueprints were
	// found and which entries the menus mark as new. Upgrade kinds are the
	// UpgradeDefinition records, looked up by name. An upgrade whose first tier
	// costs no cogs is free: it is owned as soon as it is granted or its
	// blueprint is found.
	//
	// A stored tier above its definition's tier count (a save older than the
	// data) stays stored as it is and is read as the definition's last tier
	// wherever a tier record is looked up. A sub-upgrade or locked upgrade that
	// names no definition is never free, never granted and never usable.
	class PlayerUpgrades
	{
	public:
		// The owned tier of each upgrade (1 is the definition's first tier);
		// an upgrade taken back to tier 0 has no entry.
		NameIntMap tiers;
		// Upgrades the current level switches off; replaced at each level start
		// and not saved.
		std::vector<mapped_const_string_ref> suppressed;
		// The quest pointer was taken away: grants of it as a sub-upgrade are
		// skipped while this is set.
		bool questPointerRemoved = false;
		NameSet blueprints;
		// Upgrades and blueprints the menus show as new.
		NameSet newMarks;
		// The "CogCost" of the owned tier, summed over the entries that have a
		// definition; derived, not saved.
		int32_t cogsInUse = 0;

		// The stored tier; 0 while the upgrade is suppressed, and for one not
		// owned.
		int32_t GetTier(const UpgradeDefinition& upgrade) const;
		int32_t GetTierByName(const mapped_const_string_ref& name) const;
		// Owned: stored above tier 0 and not suppressed.
		bool HasUpgrade(const mapped_const_string_ref& name) const;
		// The record of the owned tier, or a shared empty record (every value 0,
		// every name empty) when the upgrade is suppressed, not owned or has no
		// definition. GetTierValues is the same lookup under the name the
		// upgrade effects use.
		const UpgradeDefinition::Tier& FindEffect(const mapped_const_string_ref& name) const;
		const UpgradeDefinition::Tier& GetTierValues(const mapped_const_string_ref& name) const
		{
			return FindEffect(name);
		}

		// Sets the owned tier with its side effects: the free sub-upgrades of
		// every tier gained are owned at tier 1 (the quest pointer not while it
		// was taken away), the achievements of the tiers gained are unlocked, and
		// unless silent the upgrade (when free and new) and every sub-upgrade of
		// the tiers gained are marked new. Tier 0 removes the entry; a lower tier
		// keeps the sub-upgrades granted before. An unknown name or a tier
		// outside 0 to the tier count logs WARNING "Missing upgrade/tier: " and
		// changes nothing. The player simulation, not this, tells the game that
		// the upgrades changed.
		void SetTier(const mapped_const_string_ref& name, int32_t tier, bool silent);
		// Records a found blueprint and marks it new; a free upgrade is owned at
		// tier 1 at once, without sub-upgrades or achievements. An unknown name
		// logs ERROR "Tried to unlock missing upgrade '<name>'." and records
		// nothing.
		void UnlockBlueprint(const mapped_const_string_ref& name);
		void MarkNew(const mapped_const_string_ref& name);
		// Erases the entry; true when there was one.
		bool Remove(const mapped_const_string_ref& name);
		// Each upgrade of the outset through SetTier, not silent.
		void ApplyOutset(const OutsetDefinition& outset);

		// False for a tier number outside 1 to the tier count; else whether every
		// prerequisite of that tier is owned at its required tier or above.
		bool ArePrerequisitesMet(int32_t tierNumber, const UpgradeDefinition& upgrade) const;
		// Some tier of the upgrade lists sub-upgrades, or one of its locked
		// upgrades has its blueprint.
		bool HasSubUpgradesOrBlueprints(const mapped_const_string_ref& name) const;
		// Some sub-upgrade of an owned tier, or some locked upgrade of an owned
		// upgrade whose blueprint was found, is not owned.
		bool HasUnownedReachableUpgrade() const;
		// Of the owned top-level upgrades: some sub-upgrade of an owned tier, or
		// some locked upgrade whose blueprint was found, is owned or costs at most
		// the cogs given (its first tier's "CogCost").
		bool HasUsableSubUpgrade(int32_t cogs) const;
		// Some upgrade lists the name among its locked upgrades.
		static bool IsLockedUpgrade(const mapped_const_string_ref& name);
		// Some upgrade lists the name among its locked upgrades as a secret,
		// whatever other upgrades list it without.
		static bool IsSecretLockedUpgrade(const mapped_const_string_ref& name);

		// Sums cogsInUse anew over the entries that have a definition.
		void RecomputeCogsInUse();

		// The "Upgr" chunk: version 0, the tiers as a name-to-int map, the
		// blueprints, the quest-pointer flag, the new marks. Read throws
		// InputArchive::CorruptData; after it, entries above tier 0 whose
		// definition is gone are dropped without a message (the game's data
		// may have lost them since the save) and cogsInUse is summed.
		void Write(OutputArchive& out) const;
		void Read(InputArchive& in);

	private:
		bool IsSuppressed(const mapped_const_string_ref& name) const;
		// Whether test holds for some upgrade within reach of an owned one (of an
		// owned top-level one when asked): a sub-upgrade of a tier up to the
		// owned one, or a locked upgrade whose blueprint was found. Ids without
		// a definition are passed over.
		bool AnyReachable(bool topLevelOnly, const std::function<bool(const mapped_const_string_ref&)>& test) const;
		// The owned tier, at most the upgrade's tier count; 0 when not owned.
		int32_t OwnedTierCount(const UpgradeDefinition& upgrade) const;
	};
}
