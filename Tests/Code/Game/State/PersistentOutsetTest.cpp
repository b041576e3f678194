/*
 * Checks how a starting setup is applied to a player's state: experience, money, upgrades, quests,
 * collectibles, resources, blueprints and places. One setup mixes valid names with unknown ones,
 * to show that a bad entry is logged and passed over while the rest still takes effect. The
 * outcome is read from the state, from the captured log and from the fixture's list of unlocked
 * achievements.
 */
#include "Game/Definitions/OutsetDefinition.h"
#include "Game/State/Persistent.h"

#include "StateDefinitions.h"

#include "Support/RecordingLogSink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using ::testing::ElementsAre;
		using ::testing::IsEmpty;

		constexpr int32_t Largest = std::numeric_limits<int32_t>::max();

		mapped_const_string_ref Name(const char* text) { return InternString(text); }

		class PersistentOutsetTest : public test::LoggedStateTest
		{
		};

		TEST_F(PersistentOutsetTest, TheExperienceLevelPicksATableEntryOrTheLargestIntPastIt)
		{
			// The table is 0, 0, 100, 250.
			struct Case
			{
				int32_t experienceLevel;
				int32_t experience;
				// Level 2 takes the table's third entry, 100. Level 3 takes 250, which already
				// counts as the maximum. The table ends there, so 4 and 9 both give the largest
				// int.
				bool maxLevel;
			} cases[] = {{0, 0, false}, {2, 100, false}, {3, 250, true}, {4, Largest, true}, {9, Largest, true}};
			for (const Case& c : cases)
			{
				OutsetDefinition outset;
				outset.experienceLevel = c.experienceLevel;
				Persistent state;
				state.ApplyOutset(outset);
				EXPECT_EQ(state.experience, c.experience) << c.experienceLevel;
				EXPECT_EQ(state.IsMaxPlayerLevel(), c.maxLevel) << c.experienceLevel;
			}
		}

		TEST_F(PersistentOutsetTest, AnOutsetFillsEveryPartOfAFreshState)
		{
			OutsetDefinition outset;
			outset.name = Name("st_start");
			outset.level = Name("mine_1");
			outset.entrance = Name("west_door");
			outset.money = 50;
			outset.cogs = 4;
			outset.deaths = 3;
			outset.playtime = 90;
			outset.upgrades[Name("lamp")] = 1;
			outset.upgrades[Name("st_nothing")] = 1;
			outset.quests[Name("st_main")] = QuestCompletionStatus::InProgress;
			outset.collectibles[Name("pk_idol")] = Name("ada");
			outset.collectibles[Name("pk_coin")] = Name("");
			outset.collectibles[Name("st_fake")] = Name("");
			outset.resources[Name("iron")] = 15;
			outset.resources[Name("ruby")] = 2;
			// Blueprint names may stand for something else: pk_edge leads to pick.edge and pk_lost
			// to st_lost, which has no upgrade, while compass is an upgrade's own name. So one
			// unknown name fails at the first lookup and the other at the second, with different
			// messages.
			outset.blueprints = {Name("pk_edge"), Name("st_ghost"), Name("compass"), Name("pk_lost")};
			outset.teleporters = {Name("hub"), Name("mine_gate"), Name("hub")};
			outset.conversations = {Name("greeting")};

			Persistent state;
			// These two start out set, so ApplyOutset has to clear the override and reset the
			// gauge and cannot just leave them alone.
			state.environmentOverride = Name("st_dark");
			state.health = 40.0f;
			state.ApplyOutset(outset);

			// The order follows the steps of ApplyOutset: upgrades, then collectibles, then
			// blueprints.
			EXPECT_THAT(test::Problems(Log()),
				ElementsAre("WARNING: Missing upgrade/tier: st_nothing, tier: 1",
					"WARNING: Invalid collectible \"st_fake\" in outset.",
					"ERROR: Outset 'st_start' uses missing blueprint 'st_ghost'.",
					"ERROR: Tried to unlock missing upgrade 'st_lost'."));

			EXPECT_EQ(state.level, Name("mine_1"));
			EXPECT_EQ(state.entrance, Name("west_door"));
			EXPECT_TRUE(state.environmentOverride.empty());
			EXPECT_EQ(state.money, 50);
			EXPECT_EQ(state.lifetimeMoney, 50);
			EXPECT_EQ(state.cogs, 4);

			// The upgrades go through the full grant, not silently.
			EXPECT_EQ(state.upgrades.GetTierByName(Name("lamp")), 1);
			// The outset never names lamp.focus; it comes along with tier 1 of lamp.
			EXPECT_TRUE(state.upgrades.HasUpgrade(Name("lamp.focus")));
			EXPECT_TRUE(state.upgrades.newMarks.contains(Name("lamp")));
			EXPECT_THAT(unlocked, ElementsAre("st_lamp_1"));

			EXPECT_EQ(state.questState.GetQuestStatus(Name("st_main")), QuestCompletionStatus::InProgress);
			// The outset lists only st_main. Putting that quest in progress also marks st_middle
			// as completed.
			EXPECT_EQ(state.questState.GetQuestStatus(Name("st_middle")), QuestCompletionStatus::Completed);

			ASSERT_EQ(state.collectibles.entries.size(), 2u);
			const CollectibleEntry* idol = state.collectibles.Find("idol");
			ASSERT_NE(idol, nullptr);
			// A collector's name makes the entry a gift and sets lastGifted. The empty name given
			// for pk_coin leaves its flags at 0.
			EXPECT_EQ(idol->flags, CollectibleEntry::Gifted);
			EXPECT_EQ(idol->giftedTo, Name("ada"));
			EXPECT_EQ(state.collectibles.lastGifted, Name("idol"));
			ASSERT_NE(state.collectibles.Find("coin"), nullptr);
			EXPECT_EQ(state.collectibles.Find("coin")->flags, 0);

			EXPECT_EQ(state.resourceInventory.slots.size(), 20u);
			// Iron is worth 3 and ruby 20 apiece, so the total is 45 + 40 = 85, and nothing was
			// lost when the amounts were spread over the slots.
			EXPECT_EQ(state.resourceInventory.GetTotalValue(), 15 * 3 + 2 * 20);

			EXPECT_TRUE(state.upgrades.blueprints.contains(Name("pick.edge")));
			EXPECT_TRUE(state.upgrades.blueprints.contains(Name("compass")));
			EXPECT_EQ(state.upgrades.blueprints.size(), 2u);

			EXPECT_THAT(state.teleporters, ElementsAre("hub", "mine_gate"));
			EXPECT_TRUE(state.conversationHistory.conversationsSeen.contains(Name("greeting")));

			// Health was 40 before the call, so the -1 is written by ApplyOutset.
			for (const float gauge : {state.health, state.lamp, state.water, state.steam})
				EXPECT_EQ(gauge, -1.0f);
			EXPECT_EQ(state.header.deaths, 3);
			EXPECT_EQ(state.header.playTime, 90.0);
		}
	}
}
