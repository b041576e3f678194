/*
 * Checks how a quest definition is read from XML, how its objectives and pointers are validated,
 * and how FindObjective searches them. ReadQuest wraps the content in a Quest element and parses
 * it over a starting quest, which may be a template. Objectives and pointers from the XML are
 * added behind the template's, and pointer names are checked against the combined list. Validation
 * problems are only logged, so the tests read them through a LogCapture that exists before the
 * parse or lookup.
 */
#include "Game/Definitions/QuestDefinition.h"

#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using ObjectiveType = QuestDefinition::Objective::ObjectiveType;

		// The template is copied before the name is set, so the caller's quest stays unchanged and
		// can serve as the base of several reads.
		QuestDefinition ReadQuest(const std::string& content, const QuestDefinition& start = {})
		{
			// Named as the loader names it, for the messages that quote the name.
			QuestDefinition named = start;
			named.name = InternString("q");
			return test::ParseDefinitionOver(named, "<Quest Name=\"q\">" + content + "</Quest>");
		}

		TEST(QuestDefinition, ReadsItsFlagsRewardsAndPointers)
		{
			// The flags are written as "true", "1" and "t" to show that each form counts as true,
			// and the reward has a leading space that must be skipped.
			const QuestDefinition quest = ReadQuest(
				"<UnlockedBy>intro</UnlockedBy><Description>desc</Description>"
				"<ObjectivesChecklist>true</ObjectivesChecklist><AutoStart>1</AutoStart>"
				"<AutoComplete>t</AutoComplete><AlwaysDisplayObjectives>true</AlwaysDisplayObjectives>"
				"<PopupMap>true</PopupMap><AllowSkipAhead>true</AllowSkipAhead><IsMainQuest>true</IsMainQuest>"
				"<UpdateQuestThroughMenu>true</UpdateQuestThroughMenu><ExperienceReward> 250</ExperienceReward>"
				"<Achievement BlockedByCompleted=\"other\">award</Achievement>"
				"<Objective Name=\"o\" Description=\"d\" Target=\"t\" ScreenTutorial=\"s\" Type=\"net_worth\""
				" Count=\"3\" CompleteQuest=\"true\"/>"
				"<Pointer Objective=\"o\" Level=\"cave\" Entity=\"door\" MapFallbackToLevel=\"true\""
				" Definition=\"arrow\"/>");
			EXPECT_STREQ(quest.unlockedBy.c_str(), "intro");
			EXPECT_STREQ(quest.description.c_str(), "desc");
			for (const bool flag : {quest.objectivesChecklist, quest.autoStart, quest.autoComplete,
					 quest.alwaysDisplayObjectives, quest.popupMap, quest.allowSkipAhead, quest.isMainQuest,
					 quest.updateQuestThroughMenu})
				EXPECT_TRUE(flag);
			EXPECT_EQ(quest.experienceReward, 250);
			EXPECT_STREQ(quest.achievement.c_str(), "award");
			EXPECT_STREQ(quest.blockedByCompleted.c_str(), "other");

			// The objective is indexed next, so a wrong count has to end the test here.
			ASSERT_EQ(quest.objectives.size(), 1u);
			const QuestDefinition::Objective& objective = quest.objectives[0];
			EXPECT_STREQ(objective.description.c_str(), "d");
			EXPECT_STREQ(objective.target.c_str(), "t");
			EXPECT_STREQ(objective.screenTutorial.c_str(), "s");
			EXPECT_EQ(objective.type, ObjectiveType::NetWorth);
			EXPECT_EQ(objective.count, 3);
			EXPECT_TRUE(objective.completeQuest);

			ASSERT_EQ(quest.pointers.size(), 1u);
			const QuestPointer& pointer = quest.pointers[0];
			EXPECT_STREQ(pointer.objective.c_str(), "o");
			// An attribute that is left out stays empty, which the pointer check treats as no
			// binding.
			EXPECT_TRUE(pointer.objectiveCompleted.empty());
			EXPECT_STREQ(pointer.level.c_str(), "cave");
			EXPECT_STREQ(pointer.entity.c_str(), "door");
			EXPECT_TRUE(pointer.mapFallbackToLevel);
			EXPECT_STREQ(pointer.definition.c_str(), "arrow");
		}

		TEST(QuestDefinition, AnObjectiveWithoutCountNeedsOne)
		{
			const QuestDefinition quest =
				ReadQuest("<Objective Name=\"a\"/><Objective Name=\"b\" Count=\"0\"/><Objective Name=\"c\" Count=\"7\"/>");
			ASSERT_EQ(quest.objectives.size(), 3u);
			// A missing Count means one, while an explicit 0 below is kept and not raised to one.
			EXPECT_EQ(quest.objectives[0].count, 1);
			EXPECT_EQ(quest.objectives[1].count, 0);
			EXPECT_EQ(quest.objectives[2].count, 7);
			EXPECT_EQ(quest.objectives[0].type, ObjectiveType::Script);
			EXPECT_FALSE(quest.objectives[0].completeQuest);
		}

		TEST(QuestDefinition, ObjectiveTypesAreOneWordOrScript)
		{
			struct Case
			{
				const char* attribute;
				// Script is both the default and the result of a failed read, so only the error
				// field separates "Quest", which is reported for its capital letter, from an
				// absent attribute, which is not.
				ObjectiveType expected;
				// Null means that nothing may be logged. That includes "quest extra", whose first
				// word is a known name even though the value falls back to Script.
				const char* error;
			};
			const Case cases[] = {
				{" Type=\"quest\"", ObjectiveType::Quest, nullptr},
				{" Type=\" unblock_entity \"", ObjectiveType::UnblockEntity, nullptr},
				{" Type=\"upgrade_slots\"", ObjectiveType::UpgradeSlots, nullptr},
				{" Type=\"quest extra\"", ObjectiveType::Script, nullptr},
				{" Type=\"Quest\"", ObjectiveType::Script, "ERROR: Failed to parse enum: Quest\n"},
				{" Type=\"\"", ObjectiveType::Script, "ERROR: Failed to parse enum: \n"},
				{"", ObjectiveType::Script, nullptr},
			};
			for (const Case& c : cases)
			{
				test::LogCapture log;
				const QuestDefinition quest = ReadQuest(std::string("<Objective Name=\"o\"") + c.attribute + "/>");
				// Checked access throws if the objective was not read at all, so the case cannot
				// go on with an invalid element.
				EXPECT_EQ(quest.objectives.at(0).type, c.expected) << c.attribute;
				EXPECT_EQ(log.Problems(), c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{})
					<< c.attribute;
			}
		}

		TEST(QuestDefinition, PointersAreCheckedAgainstEveryObjectiveTemplateIncluded)
		{
			const QuestDefinition base = ReadQuest("<Objective Name=\"inherited\"/>");
			{
				test::LogCapture log;
				// One attribute names an objective from the template and the other one from this
				// element, and neither may be reported.
				const QuestDefinition quest = ReadQuest(
					"<Objective Name=\"own\"/><Pointer Objective=\"inherited\" ObjectiveCompleted=\"own\"/>", base);
				EXPECT_TRUE(log.Problems().empty());
				// One inherited and one own objective.
				EXPECT_EQ(quest.objectives.size(), 2u);
			}
			{
				test::LogCapture log;
				ReadQuest("<Pointer Objective=\"x\" ObjectiveCompleted=\"x\"/>");
				// The same name in both attributes is looked up once for each, which gives two
				// identical warnings, and a third follows because the two are equal.
				EXPECT_EQ(log.Problems(),
					(std::vector<std::string>{
						"WARNING: Quest pointer bound to non-existent objective 'x'. In quest: 'q'.\n",
						"WARNING: Quest pointer bound to non-existent objective 'x'. In quest: 'q'.\n",
						"WARNING: Quest pointer has same objective set as Objective and ObjectiveCompleted 'x'. In "
						"quest: q\n"}));
			}
			{
				test::LogCapture log;
				// The objective without a name is reported, while the bare pointer is not: empty
				// names are not looked up.
				ReadQuest("<Objective Description=\"d\"/><Pointer/>");
				EXPECT_EQ(log.Problems(), (std::vector<std::string>{"WARNING: Quest q has objective with no name.\n"}));
			}
		}

		TEST(QuestDefinition, FindObjectiveGivesTheFirstOfTheNameOrTheSharedEmptyOne)
		{
			// The name "a" appears twice with different counts, so the count tells which of the
			// two was found.
			const QuestDefinition quest = ReadQuest(
				"<Objective Name=\"a\" Count=\"2\"/><Objective Name=\"a\" Count=\"3\"/><Objective Count=\"4\"/>");
			{
				test::LogCapture log;
				EXPECT_EQ(quest.FindObjective("a").count, 2);
				// The empty name finds the quest's own nameless objective, with its count of 4,
				// and logs nothing. It is not taken as a failed search.
				EXPECT_EQ(quest.FindObjective("").count, 4);
				EXPECT_TRUE(log.Problems().empty());
			}
			test::LogCapture log;
			const QuestDefinition::Objective& missing = quest.FindObjective("x");
			EXPECT_EQ(log.Problems(), (std::vector<std::string>{"ERROR: No objective with name=x\n"}));
			EXPECT_TRUE(missing.name.empty());
			EXPECT_EQ(missing.type, ObjectiveType::Script);
			// The shared objective needs a count of 0, unlike a parsed objective without Count,
			// which gets 1.
			EXPECT_EQ(missing.count, 0);
			EXPECT_FALSE(missing.completeQuest);
			// A different, temporary quest gives the same address, so the fallback belongs to no
			// single quest and outlives the one that was searched.
			EXPECT_EQ(&ReadQuest("").FindObjective("y"), &missing);
		}

		TEST(QuestDefinition, ATemplateGivesItsValuesListsFirstAndItsBlockerWithoutAnAchievement)
		{
			const QuestDefinition base = ReadQuest(
				"<Description>base</Description><AutoStart>true</AutoStart>"
				"<Achievement BlockedByCompleted=\"first\">award</Achievement>"
				"<Objective Name=\"a\"/><Pointer Objective=\"a\" Level=\"one\"/>");

			// Gives only an objective and a pointer, so every other value checked below must come
			// from the template.
			const QuestDefinition kept = ReadQuest("<Objective Name=\"b\"/><Pointer Objective=\"b\"/>", base);
			EXPECT_STREQ(kept.description.c_str(), "base");
			EXPECT_TRUE(kept.autoStart);
			EXPECT_STREQ(kept.achievement.c_str(), "award");
			EXPECT_STREQ(kept.blockedByCompleted.c_str(), "first");
			ASSERT_EQ(kept.objectives.size(), 2u);
			// The template's entries come first and the new ones are appended, for the pointers as
			// well.
			EXPECT_STREQ(kept.objectives[0].name.c_str(), "a");
			EXPECT_STREQ(kept.objectives[1].name.c_str(), "b");
			ASSERT_EQ(kept.pointers.size(), 2u);
			EXPECT_STREQ(kept.pointers[0].level.c_str(), "one");

			const QuestDefinition replaced =
				ReadQuest("<AutoStart>false</AutoStart><Achievement BlockedByCompleted=\"second\">other</Achievement>", base);
			// An explicit false overrides the inherited true, so it is not mistaken for an absent
			// value.
			EXPECT_FALSE(replaced.autoStart);
			EXPECT_STREQ(replaced.achievement.c_str(), "other");
			EXPECT_STREQ(replaced.blockedByCompleted.c_str(), "second");

			const QuestDefinition noBlocker = ReadQuest("<Achievement>other</Achievement>", base);
			// An Achievement element without the attribute leaves the inherited blocker in place,
			// so a new achievement can still be blocked by the template's quest.
			EXPECT_STREQ(noBlocker.blockedByCompleted.c_str(), "first");
			// The same element as in the replaced case, but without a template, gives the same
			// achievement and blocker.
			const QuestDefinition fresh = ReadQuest("<Achievement BlockedByCompleted=\"second\">other</Achievement>");
			EXPECT_STREQ(fresh.achievement.c_str(), "other");
			EXPECT_STREQ(fresh.blockedByCompleted.c_str(), "second");
		}
	}
}
