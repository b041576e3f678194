/*
 * Reads a collector's rewards and finds the one to show next or to hand out now. Parse leaves the
 * list sorted by threshold, and both lookups rely on that order to stop at the first match.
 */
#include "Game/Definitions/CollectorDefinition.h"

#include "Common/Shared/Data/Xml.h"
#include "Game/Definitions/ChildValues.h"

#include <algorithm>

namespace vek
{
	void CollectorDefinition::Parse(pugi::xml_node element)
	{
		const pugi::xml_node list = element.child("Rewards");
		for (pugi::xml_node item = list.child("Reward"); item; item = item.next_sibling("Reward"))
		{
			CollectorReward reward;
			reward.threshold = Xml::GetAttributeInt(item, "Threshold", reward.threshold);
			reward.cogs = Xml::GetAttributeInt(item, "Cogs", reward.cogs);
			reward.blueprint = Xml::GetAttributeInterned(item, "Blueprint", reward.blueprint);
			// Added behind any inherited rewards; the sort below then orders both together, equal
			// thresholds keeping this order.
			rewards.push_back(reward);
		}
		// The collector simulation walks them in order of their thresholds.
		std::stable_sort(rewards.begin(), rewards.end(),
			[](const CollectorReward& a, const CollectorReward& b) { return a.threshold < b.threshold; });
		ReadChildName(element, "Pointer", pointer);
	}

	const CollectorReward* CollectorDefinition::FindNextReward(int32_t count) const
	{
		for (const CollectorReward& reward : rewards)
			if (reward.threshold > count)
				return &reward;
		return nullptr;
	}

	const CollectorReward* CollectorDefinition::FindNewReward(int32_t lastClaimedThreshold, int32_t count) const
	{
		// Judges just the first unclaimed reward. With thresholds 5 and 10 and nothing claimed
		// (0), a count of 12 gives 5; once 5 is claimed it gives 10, but a count of 7 gives null.
		for (const CollectorReward& reward : rewards)
			if (reward.threshold > lastClaimedThreshold)
				return reward.threshold <= count ? &reward : nullptr;
		return nullptr;
	}

	template<>
	DefinitionTable<CollectorDefinition>& DefinitionTable<CollectorDefinition>::Instance()
	{
		static DefinitionTable<CollectorDefinition> table(
			"CollectorDefinitions", "Collector", "@Name", "Definitions/collectors.xml", 2);
		return table;
	}
}
