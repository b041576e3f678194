/*
 * Checks the three definitions behind collectibles: the tier a collectible has for each collector,
 * the value of each tier, and the rewards a collector gives at certain counts. The first two are
 * maps in which a repeated key keeps its last value. Rewards are a list kept in ascending order of
 * threshold, also after merging with a template, and the two reward lookups are checked against
 * that order.
 */
#include "Game/Definitions/CollectibleDefinition.h"

#include "Game/Definitions/CollectibleValueTableDefinition.h"
#include "Game/Definitions/CollectorDefinition.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// The thresholds in stored order, so that comparing them checks the sorting as well as the
		// content.
		std::vector<int32_t> Thresholds(const CollectorDefinition& collector)
		{
			std::vector<int32_t> thresholds;
			for (const CollectorReward& reward : collector.rewards)
				thresholds.push_back(reward.threshold);
			return thresholds;
		}

		TEST(CollectibleDefinition, CollectorValuesKeepTheLastTierAndSkipNamelessCollectors)
		{
			test::LogCapture log;
			// The name is set before parsing because the warnings checked below quote it.
			CollectibleDefinition collectible;
			collectible.name = InternString("idol");
			test::ParseInto(collectible, R"(<Collectible><Icon>idol_icon</Icon><CollectorValues>
				<Value Collector="museum" Tier="2"/><Value Collector="museum" Tier="4"/>
				<Value Collector="" Tier="9"/><Value Tier="8"/><Value Collector="shop"/></CollectorValues></Collectible>)");
			EXPECT_TRUE(collectible.icon.Equals("idol_icon"));
			EXPECT_TRUE(collectible.countsAsSecret);
			// Five Value elements leave two entries: the museum's second tier replaces its first,
			// the two without a usable collector name are skipped, and the shop's missing tier
			// reads as 0.
			EXPECT_EQ(collectible.collectorValues.size(), 2u);
			EXPECT_EQ(collectible.collectorValues.find(InternString("museum"))->second, 4);
			EXPECT_EQ(collectible.collectorValues.find(InternString("shop"))->second, 0);
			// One warning for the empty Collector attribute and one for the missing one.
			EXPECT_EQ(log.Problems(),
				std::vector<std::string>(2, "WARNING: Bad CollectorValue (no collector name) for Collectible idol\n"));

			EXPECT_FALSE(
				test::ParseDefinition<CollectibleDefinition>("<C><CountsAsSecret>false</CountsAsSecret></C>").countsAsSecret);
		}

		TEST(CollectibleValueTableDefinition, TiersMapToValuesAndAbsentAttributesReadZero)
		{
			const CollectibleValueTableDefinition table = test::ParseDefinition<CollectibleValueTableDefinition>(
				R"(<CollectibleValueTable><ValueTier Tier="1" Value="50"/><ValueTier Tier="2"/>
				<ValueTier Value="7"/><ValueTier Tier="1" Value="60"/></CollectibleValueTable>)");
			// Four elements make three keys: tier 1 comes twice and keeps 60, and the element
			// without a Tier goes under key 0.
			EXPECT_EQ(table.values.size(), 3u);
			EXPECT_EQ(table.values.find(1)->second, 60);
			EXPECT_EQ(table.values.find(2)->second, 0);
			EXPECT_EQ(table.values.find(0)->second, 7);
		}

		TEST(CollectorDefinition, RewardsAreSortedWithTheTemplatesAndFoundByCount)
		{
			const CollectorDefinition base = test::ParseDefinition<CollectorDefinition>(R"(<Collector><Rewards>
				<Reward Threshold="10" Cogs="3"/><Reward Threshold="3" Blueprint="lamp.bright"/>
				<Reward Threshold="7"/></Rewards><Pointer>arrow</Pointer></Collector>)");
			// The file lists 10, 3, 7. The checks by index below depend on the sorted order, where
			// index 0 is the reward at 3 and index 2 the one at 10.
			EXPECT_EQ(Thresholds(base), (std::vector<int32_t>{3, 7, 10}));
			EXPECT_TRUE(base.rewards[0].blueprint.Equals("lamp.bright"));
			EXPECT_EQ(base.rewards[2].cogs, 3);
			EXPECT_TRUE(base.pointer.Equals("arrow"));

			const CollectorDefinition derived = test::ParseDefinitionOver(
				base, R"(<Collector><Rewards><Reward Threshold="8"/><Reward Threshold="1"/></Rewards></Collector>)");
			// The derived item's 8 and 1 are sorted in among the inherited 3, 7 and 10 rather than
			// placed behind them.
			EXPECT_EQ(Thresholds(derived), (std::vector<int32_t>{1, 3, 7, 8, 10}));
			EXPECT_TRUE(derived.pointer.Equals("arrow"));

			// The next reward lies above the count; none once maxed.
			EXPECT_EQ(base.FindNextReward(0)->threshold, 3);
			// A count equal to a threshold has reached it, so 3 leads on to 7.
			EXPECT_EQ(base.FindNextReward(3)->threshold, 7);
			EXPECT_EQ(base.FindNextReward(10), nullptr);
			// A newly reached reward lies above the last claimed one.
			EXPECT_EQ(base.FindNewReward(0, 2), nullptr);
			// The first argument is the last claimed threshold, the second the count. A count of 8
			// has reached both 3 and 7, and the lowest unclaimed one is given first, so rewards
			// are handed out one after another.
			EXPECT_EQ(base.FindNewReward(0, 8)->threshold, 3);
			EXPECT_EQ(base.FindNewReward(3, 8)->threshold, 7);
			// After 7 the next reward is at 10, which a count of 8 has not reached.
			EXPECT_EQ(base.FindNewReward(7, 8), nullptr);
			EXPECT_EQ(base.FindNewReward(10, 50), nullptr);
		}
	}
}
