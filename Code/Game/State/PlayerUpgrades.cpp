/*
 * Keeps the player's upgrade tiers and answers what they grant. SetTier is the path with side
 * effects, and ApplyOutset goes through it. The ownership queries read through GetTierByName, so a
 * suppressed upgrade counts as not owned while its stored tier survives. The reachability queries
 * share one walk, AnyReachable, and differ only in the test they pass. SetTier and Read end by
 * summing cogsInUse anew, since it is derived from the tiers.
 */
#include "Game/State/PlayerUpgrades.h"

#include "Common/Engine/Data/AchievementSystem.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Definitions/OutsetDefinition.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace vek
{
	namespace
	{
		const DefinitionTable<UpgradeDefinition>& Upgrades() { return DefinitionTable<UpgradeDefinition>::Instance(); }

		// The record of tier number tier (from 1); a tier past the end reads as
		// the last one. The caller has checked that tier is above 0.
		const UpgradeDefinition::Tier& TierRecord(const UpgradeDefinition& upgrade, int32_t tier)
		{
			// With three tiers, tier 5 gives min(5, 3) - 1 = 2, the last record. The upgrade must
			// have at least one tier, or the subtraction would wrap around.
			const std::size_t index = std::min(static_cast<std::size_t>(tier), upgrade.tiers.size()) - 1;
			return upgrade.tiers[index];
		}

		// The upgrade a sub-upgrade or locked-upgrade id names, or null when it
		// names none (the table's fallback has no tiers to read).
		const UpgradeDefinition* FindListed(const mapped_const_string_ref& id)
		{
			const UpgradeDefinition* upgrade = Upgrades().Find(id);
			return upgrade != nullptr && !upgrade->tiers.empty() ? upgrade : nullptr;
		}

		// Only the first tier decides, so a free upgrade can still have later tiers that cost
		// cogs. A record without tiers is not free.
		bool IsFree(const UpgradeDefinition& upgrade)
		{
			return !upgrade.tiers.empty() && upgrade.tiers.front().cogCost == 0;
		}

		// Taking the quest pointer away is remembered, so that its parent's
		// grants do not bring it back.
		constexpr const char* QuestPointer = "minimap.quest_pointer";
	}

	bool PlayerUpgrades::IsSuppressed(const mapped_const_string_ref& name) const
	{
		return std::find(suppressed.begin(), suppressed.end(), name) != suppressed.end();
	}

	int32_t PlayerUpgrades::GetTier(const UpgradeDefinition& upgrade) const { return GetTierByName(upgrade.name); }

	int32_t PlayerUpgrades::GetTierByName(const mapped_const_string_ref& name) const
	{
		if (tiers.empty() || IsSuppressed(name))
			return 0;
		const auto entry = tiers.find(name);
		return entry == tiers.end() ? 0 : entry->second;
	}

	bool PlayerUpgrades::HasUpgrade(const mapped_const_string_ref& name) const { return GetTierByName(name) > 0; }

	const UpgradeDefinition::Tier& PlayerUpgrades::FindEffect(const mapped_const_string_ref& name) const
	{
		// Static because callers receive a reference, which must outlive this call.
		static const UpgradeDefinition::Tier empty;
		const int32_t tier = GetTierByName(name);
		if (tier <= 0)
			return empty;
		const UpgradeDefinition* upgrade = FindListed(name);
		return upgrade == nullptr ? empty : TierRecord(*upgrade, tier);
	}

	int32_t PlayerUpgrades::OwnedTierCount(const UpgradeDefinition& upgrade) const
	{
		// A stored tier of 5 on a three-tier upgrade counts as 3 and a negative one as 0, so the
		// result can bound a loop over the tier records.
		return static_cast<int32_t>(
			std::min<int64_t>(std::max(GetTier(upgrade), 0), static_cast<int64_t>(upgrade.tiers.size())));
	}

	void PlayerUpgrades::SetTier(const mapped_const_string_ref& name, int32_t tier, bool silent)
	{
		const UpgradeDefinition* upgrade = Upgrades().Find(name);
		if (upgrade == nullptr || tier < 0 || static_cast<std::size_t>(tier) > upgrade->tiers.size())
		{
			VEK_LOG_WARNING("Missing upgrade/tier: " << name << ", tier: " << tier);
			return;
		}

		if (tier == 0)
			Remove(name);
		else
		{
			const int32_t current = GetTier(*upgrade);
			if (!silent && IsFree(*upgrade) && current == 0)
				MarkNew(name);
			// Going from tier 1 to 3, k takes 2 and 3 and reads the records at index 1 and 2. When
			// the tier stays or drops, the loop does not run, so nothing is granted again.
			for (int32_t k = std::max(current, 0) + 1; k <= tier; ++k)
			{
				const UpgradeDefinition::Tier& gained = upgrade->tiers[static_cast<std::size_t>(k) - 1];
				for (const mapped_const_string_ref& id : gained.subUpgrades)
				{
					if (!silent)
						MarkNew(id);
					if (questPointerRemoved && id.Equals(QuestPointer))
						continue;
					// Get reports an id without a definition; such an id grants nothing.
					const UpgradeDefinition& sub = Upgrades().Get(id);
					// Written straight into the map, not through SetTier, so the sub-upgrade's own
					// sub-upgrades and achievements are not triggered.
					if (IsFree(sub))
						tiers[id] = 1;
				}
				if (!gained.achievement.empty())
					AchievementSystem::Unlock(gained.achievement.c_str());
			}
			tiers[name] = tier;
		}

		// Setting the quest pointer to tier 0 records the removal, even if it was not owned, and
		// setting it to a higher tier lets later grants through again. Remove alone does not touch
		// the flag.
		if (name.Equals(QuestPointer))
			questPointerRemoved = tier == 0;
		RecomputeCogsInUse();
	}

	void PlayerUpgrades::UnlockBlueprint(const mapped_const_string_ref& name)
	{
		const UpgradeDefinition* upgrade = Upgrades().Find(name);
		if (upgrade == nullptr)
		{
			VEK_LOG_ERROR("Tried to unlock missing upgrade '" << name << "'.");
			return;
		}
		blueprints.Insert(name);
		MarkNew(name);
		if (IsFree(*upgrade))
			tiers[name] = 1;
	}

	void PlayerUpgrades::MarkNew(const mapped_const_string_ref& name) { newMarks.Insert(name); }

	// Leaves cogsInUse as it was; SetTier sums it anew after calling this.
	bool PlayerUpgrades::Remove(const mapped_const_string_ref& name) { return tiers.erase(name) > 0; }

	void PlayerUpgrades::ApplyOutset(const OutsetDefinition& outset)
	{
		// Nothing is cleared first, so upgrades the outset neither names nor grants keep their
		// tier.
		for (const auto& [name, tier] : outset.upgrades)
			SetTier(name, tier, false);
	}

	bool PlayerUpgrades::ArePrerequisitesMet(int32_t tierNumber, const UpgradeDefinition& upgrade) const
	{
		// Only the asked tier's own prerequisites are checked, not those of the tiers below it. A
		// suppressed prerequisite reads as tier 0.
		if (tierNumber <= 0 || static_cast<std::size_t>(tierNumber) > upgrade.tiers.size())
			return false;
		for (const auto& [needed, neededTier] : upgrade.tiers[static_cast<std::size_t>(tierNumber) - 1].prerequisites)
			if (GetTierByName(needed) < neededTier)
				return false;
		return true;
	}

	bool PlayerUpgrades::HasSubUpgradesOrBlueprints(const mapped_const_string_ref& name) const
	{
		const UpgradeDefinition* upgrade = Upgrades().Find(name);
		if (upgrade == nullptr)
			return false;
		// Looks at every tier, owned or not, unlike AnyReachable, which stops at the owned one.
		for (const UpgradeDefinition::Tier& tier : upgrade->tiers)
			if (!tier.subUpgrades.empty())
				return true;
		for (const UpgradeDefinition::LockedUpgrade& locked : upgrade->lockedUpgrades)
			if (blueprints.contains(locked.id))
				return true;
		return false;
	}

	bool PlayerUpgrades::AnyReachable(
		bool topLevelOnly, const std::function<bool(const mapped_const_string_ref&)>& test) const
	{
		// The walk looks one step down from each entry. Deeper upgrades are reached because owned
		// sub-upgrades have entries of their own here, so no recursion is needed.
		for (const auto& [name, stored] : tiers)
		{
			const UpgradeDefinition* upgrade = Upgrades().Find(name);
			if (upgrade == nullptr || (topLevelOnly && !upgrade->isTopLevelUpgrade))
				continue;
			const int32_t owned = OwnedTierCount(*upgrade);
			if (owned == 0)
				continue;
			// FindListed runs before test, so a test may rely on the id having a definition with
			// at least one tier.
			for (int32_t k = 0; k < owned; ++k)
				for (const mapped_const_string_ref& id : upgrade->tiers[static_cast<std::size_t>(k)].subUpgrades)
					if (FindListed(id) != nullptr && test(id))
						return true;
			for (const UpgradeDefinition::LockedUpgrade& locked : upgrade->lockedUpgrades)
				if (blueprints.contains(locked.id) && FindListed(locked.id) != nullptr && test(locked.id))
					return true;
		}
		return false;
	}

	bool PlayerUpgrades::HasUnownedReachableUpgrade() const
	{
		return AnyReachable(false, [&](const mapped_const_string_ref& id) { return !HasUpgrade(id); });
	}

	bool PlayerUpgrades::HasUsableSubUpgrade(int32_t cogs) const
	{
		return AnyReachable(true, [&](const mapped_const_string_ref& id) {
			// The lookup cannot be null here, since AnyReachable has already checked it. With 3
			// cogs, an unowned upgrade costing 3 passes and one costing 4 does not.
			return HasUpgrade(id) || FindListed(id)->tiers.front().cogCost <= cogs;
		});
	}

	bool PlayerUpgrades::IsLockedUpgrade(const mapped_const_string_ref& name)
	{
		for (const auto& record : Upgrades().GetRecords())
			if (static_cast<const UpgradeDefinition&>(*record).IsLockedUpgrade(name))
				return true;
		return false;
	}

	bool PlayerUpgrades::IsSecretLockedUpgrade(const mapped_const_string_ref& name)
	{
		for (const auto& record : Upgrades().GetRecords())
			for (const UpgradeDefinition::LockedUpgrade& locked :
				static_cast<const UpgradeDefinition&>(*record).lockedUpgrades)
				if (locked.isSecret && locked.id == name)
					return true;
		return false;
	}

	void PlayerUpgrades::RecomputeCogsInUse()
	{
		// Summed in 64 bits and then clamped, so extreme costs stop at the int32_t limits instead
		// of overflowing.
		int64_t sum = 0;
		for (const auto& [name, tier] : tiers)
		{
			const UpgradeDefinition* upgrade = FindListed(name);
			// A tier's cost stands for the whole upgrade, not a step: with costs 0, 2 and 5, tier
			// 3 adds 5, not 7. Suppressed upgrades still count, because the map is read directly.
			if (upgrade != nullptr && tier > 0)
				sum += TierRecord(*upgrade, tier).cogCost;
		}
		cogsInUse = static_cast<int32_t>(std::clamp<int64_t>(
			sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
	}

	void PlayerUpgrades::Write(OutputArchive& out) const
	{
		out.WriteTag("Upgr", 0);
		WriteNameIntMap(out, tiers);
		WriteNameSet(out, blueprints);
		out.WriteBool(questPointerRemoved);
		WriteNameSet(out, newMarks);
	}

	void PlayerUpgrades::Read(InputArchive& in)
	{
		in.ExpectTag("Upgr");
		in.ReadVersion(0);
		ReadNameIntMap(in, tiers);
		ReadNameSet(in, blueprints);
		questPointerRemoved = in.ReadBool();
		ReadNameSet(in, newMarks);

		// Erasing invalidates the iterator, so the loop continues from the one erase returns and
		// advances by itself only when the entry stays.
		for (auto entry = tiers.begin(); entry != tiers.end();)
		{
			if (entry->second > 0 && Upgrades().Find(entry->first) == nullptr)
				entry = tiers.erase(entry);
			else
				++entry;
		}
		RecomputeCogsInUse();
	}
}
