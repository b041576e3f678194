#include "Game/Definitions/ExperienceDefinition.h"

#include "Support/DefinitionParsing.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		constexpr int32_t Largest = std::numeric_limits<int32_t>::max();

		ExperienceDefinition ReadLevels(const char* levels)
		{
			return test::ParseDefinition<ExperienceDefinition>(
				(std::string("<E><ExperienceLevels>") + levels + "</ExperienceLevels></E>").c_str());
		}

		TEST(ExperienceDefinition, NumbersFollowTheTwoZerosAndEveryPieceCounts)
		{
			struct Case
			{
				const char* xml;
				std::vector<int32_t> levels;
			} cases[] = {
				{"<E><ExperienceLevels>100,250,500</ExperienceLevels></E>", {0, 0, 100, 250, 500}},
				{"<E><ExperienceLevels>100,,250</ExperienceLevels></E>", {0, 0, 100, 0, 250}},
				{"<E><ExperienceLevels> 7, x, -3 </ExperienceLevels></E>", {0, 0, 7, 0, -3}},
				{"<E><ExperienceLevels/></E>", {0, 0, 0}},
				{"<E/>", {0, 0, 0}},
			};
			for (const Case& c : cases)
				EXPECT_EQ(test::ParseDefinition<ExperienceDefinition>(c.xml).experienceLevels, c.levels) << c.xml;

			const ExperienceDefinition base = ReadLevels("100,250");
			const ExperienceDefinition derived =
				test::ParseDefinitionOver(base, "<E><LevelupEffect>sparkle</LevelupEffect><LevelupEffect/></E>");
			EXPECT_EQ(derived.experienceLevels, (std::vector<int32_t>{0, 0, 100, 250, 0}));
			ASSERT_EQ(derived.levelupEffects.size(), 2u);
			EXPECT_TRUE(derived.levelupEffects[0].Equals("sparkle"));
		}

		TEST(ExperienceDefinition, TotalsGiveLevelsAndGainsStopAtTheLastEntry)
		{
			const ExperienceDefinition experience = ReadLevels("100,250,500");
			struct Case
			{
				int32_t total;
				int32_t level;
				int32_t toNext;
			} cases[] = {{0, 1, 100}, {99, 1, 1}, {100, 2, 150}, {499, 3, 1}, {500, 4, Largest - 500},
				{900, 4, Largest - 900}};
			for (const Case& c : cases)
			{
				EXPECT_EQ(experience.GetLevel(c.total), c.level) << c.total;
				EXPECT_EQ(experience.GetExperienceToNextLevel(c.total), c.toNext) << c.total;
			}
			EXPECT_EQ(experience.AddExperience(490, 100), 590);
			EXPECT_EQ(experience.AddExperience(500, 100), 500);
			EXPECT_EQ(experience.AddExperience(10, 0), 10);
			EXPECT_EQ(experience.AddExperience(10, -5), 10);
			EXPECT_EQ(ReadLevels(std::to_string(Largest).c_str()).AddExperience(Largest - 1, 50), Largest);

			// A table without numbers past its two zeros has its top level at 1.
			EXPECT_EQ(ReadLevels("100,250").GetExperienceIntoLevel(99), 99);
			EXPECT_EQ(ReadLevels("100,250").GetExperienceIntoLevel(260), 10);
			EXPECT_FALSE(ReadLevels("100,250").IsTopLevel(249));
			EXPECT_TRUE(ReadLevels("100,250").IsTopLevel(250));
			EXPECT_EQ(ExperienceDefinition().GetLevel(0), 1);
			EXPECT_EQ(ExperienceDefinition().GetLevel(1000), 1);
		}

		// Code may leave a table without even its two zeros; it then reads as
		// the one entry 0 instead of indexing past its end.
		TEST(ExperienceDefinition, ATableWithoutEntriesIsTheOneEntryZero)
		{
			ExperienceDefinition empty;
			empty.experienceLevels.clear();
			for (const int32_t total : {0, 40, Largest})
			{
				EXPECT_EQ(empty.GetLevel(total), 0) << total;
				EXPECT_EQ(empty.GetExperienceIntoLevel(total), total) << total;
				EXPECT_EQ(empty.GetExperienceToNextLevel(total), Largest - total) << total;
				EXPECT_TRUE(empty.IsTopLevel(total)) << total;
			}
		}
	}
}
