#include "Game/State/PlayerUpgrades.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Definitions/UpgradeDefinition.h"

namespace vek
{
	void PlayerUpgrades::RecomputeCogsInUse()
	{
		const auto& table = DefinitionTable<UpgradeDefinition>::Instance();
		int64_t sum = 0;
		for (const auto& [name, tier] : tiers)
		{
			const UpgradeDefinition* upgrade = table.Find(name);
			if (upgrade != nullptr && tier > 0 && static_cast<std::size_t>(tier) <= upgrade->tiers.size())
				sum += upgrade->tiers[static_cast<std::size_t>(tier) - 1].cogCost;
		}
		cogsInUse = static_cast<int32_t>(sum);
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

		const auto& table = DefinitionTable<UpgradeDefinition>::Instance();
		for (auto entry = tiers.begin(); entry != tiers.end();)
		{
			if (entry->second > 0 && table.Find(entry->first) == nullptr)
				entry = tiers.erase(entry);
			else
				++entry;
		}
		RecomputeCogsInUse();
	}
}
