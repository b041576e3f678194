/*
 * Checks how a starting state is read from an Outset element and how its experience level becomes
 * a starting experience total. The first test parses one element that mixes well-formed and
 * malformed entries, then compares the logged problems and the resulting maps and lists. The other
 * two call GetStartExperience with an experience table, first a parsed one and then an emptied
 * one. Where messages matter, the LogCapture is constructed before the parse, because the problems
 * are logged while the XML is read.
 */
#include "Game/Definitions/OutsetDefinition.h"

#include "Game/Definitions/ExperienceDefinition.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		constexpr int32_t Largest = std::numeric_limits<int32_t>::max();

		TEST(OutsetDefinition, EntriesReadWithTheirDefaultsAndBadUpgradesAreSkipped)
		{
			test::LogCapture log;
			const OutsetDefinition outset = test::ParseDefinition<OutsetDefinition>(R"(<Outset>
				<Level>town</Level><Money>250</Money>
				<Upgrade Name="drill" Tier="-1"/><Upgrade Name="lamp"/><Upgrade Tier="2"/><Upgrade Name="armor" Tier="0"/>
				<Quest>intro</Quest><Quest State="in_progress">mine</Quest><Quest State="done">tower</Quest>
				<Resource Name="gold"/><Resource Name="iron" Amount="12"/>
				<Collectible GiftedTo="museum">idol</Collectible><Collectible>mask</Collectible>
				<Blueprints><Blueprint>drill.fast</Blueprint></Blueprints><Teleporter>tp1</Teleporter><Teleporter>tp2</Teleporter>
				<Conversations><Conversation>hello</Conversation></Conversations></Outset>)");
			// Messages follow document order. The upgrade without a name fails although its tier
			// of 2 is valid, and its missing name prints as nothing before the equals sign.
			EXPECT_EQ(log.Problems(), (std::vector<std::string>{"ERROR: Bad upgrade definition drill=-1\n",
										  "ERROR: Bad upgrade definition =2\n", "ERROR: Failed to parse enum: done\n"}));
			EXPECT_TRUE(outset.level.Equals("town"));
			EXPECT_EQ(outset.money, 250);
			EXPECT_EQ(outset.experienceLevel, 1);
			EXPECT_FALSE(outset.upgrades.contains(InternString("drill")));
			// Without a Tier the upgrade gets 1, while armor below keeps its explicit 0, so only
			// tiers under zero are refused.
			EXPECT_EQ(outset.upgrades.find(InternString("lamp"))->second, 1);
			EXPECT_EQ(outset.upgrades.find(InternString("armor"))->second, 0);
			EXPECT_EQ(outset.upgrades.size(), 2u);
			EXPECT_EQ(outset.quests.find(InternString("intro"))->second, QuestCompletionStatus::Completed);
			EXPECT_EQ(outset.quests.find(InternString("mine"))->second, QuestCompletionStatus::InProgress);
			// An unknown state is reported but does not drop the quest: tower is still entered, as
			// Locked. A quest with no State at all, like intro, counts as Completed.
			EXPECT_EQ(outset.quests.find(InternString("tower"))->second, QuestCompletionStatus::Locked);
			EXPECT_EQ(outset.resources.find(InternString("gold"))->second, 1);
			EXPECT_EQ(outset.resources.find(InternString("iron"))->second, 12);
			EXPECT_TRUE(outset.collectibles.find(InternString("idol"))->second.Equals("museum"));
			// Without GiftedTo the collectible is still entered, with an empty value.
			EXPECT_TRUE(outset.collectibles.find(InternString("mask"))->second.empty());
			ASSERT_EQ(outset.teleporters.size(), 2u);
			EXPECT_TRUE(outset.teleporters[1].Equals("tp2"));
			ASSERT_EQ(outset.blueprints.size(), 1u);
			ASSERT_EQ(outset.conversations.size(), 1u);
		}

		TEST(OutsetDefinition, ExperienceLevelIndexesTheTableAndNeverBeforeIt)
		{
			const ExperienceDefinition experience = test::ParseDefinition<ExperienceDefinition>(
				"<E><ExperienceLevels>100,250,500</ExperienceLevels></E>");
			struct Case
			{
				const char* level;
				int32_t read;
				// Level 2 gives the first listed amount, 100, and level 4 the third, 500. Level 5
				// lies past the table and gives the largest int32_t, and -3 is already read as 0,
				// so it gives 0.
				int32_t total;
			} cases[] = {{"0", 0, 0}, {"2", 2, 100}, {"4", 4, 500}, {"5", 5, Largest}, {"-3", 0, 0}};
			for (const Case& c : cases)
			{
				test::LogCapture log;
				const OutsetDefinition outset = test::ParseDefinition<OutsetDefinition>(
					(std::string("<Outset><ExperienceLevel>") + c.level + "</ExperienceLevel></Outset>").c_str());
				EXPECT_EQ(outset.experienceLevel, c.read) << c.level;
				EXPECT_EQ(outset.GetStartExperience(experience), c.total) << c.level;
				// A read value of 0 is shared by "0" and "-3", so the minus sign decides which of
				// them must log one problem.
				EXPECT_EQ(log.Problems().size(), c.read == 0 && c.level[0] == '-' ? 1u : 0u) << c.level;
			}
		}

		TEST(OutsetDefinition, AnEmptyExperienceTableCountsAsTheOneEntryZero)
		{
			ExperienceDefinition experience;
			// Emptied explicitly, so the result does not depend on what a default-constructed
			// definition holds.
			experience.experienceLevels.clear();
			struct Case
			{
				int32_t experienceLevel;
				int32_t total;
			} cases[] = {{-2, 0}, {0, 0}, {1, Largest}};
			for (const Case& c : cases)
			{
				OutsetDefinition outset;
				// Assigned directly because parsing turns a negative level into 0, and -2 has to
				// reach GetStartExperience itself.
				outset.experienceLevel = c.experienceLevel;
				EXPECT_EQ(outset.GetStartExperience(experience), c.total) << c.experienceLevel;
			}
		}
	}
}
