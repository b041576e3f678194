/*
 * Checks QuestState's status and objective queries, its setup from an outset and its archive
 * format against the small quest table that the StateTest fixture loads. Most tests put records
 * straight into the public quests map with Set, while the outset test lets ApplyOutset build them;
 * the query methods then read them back. A LogCapture opened ahead of the calls in question
 * collects their warnings and errors, so where it is opened decides which messages the expected
 * list must hold. The fatal test stays off the fixture, because constructing a QuestState requires
 * loaded quest definitions.
 */
#include "Game/State/QuestState.h"

#include "StateDefinitions.h"

#include "Common/Shared/Log.h"
#include "Game/Definitions/OutsetDefinition.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::Bytes;

		mapped_const_string_ref N(const char* name) { return InternString(name); }

		class QuestStateTest : public test::StateTest
		{
		protected:
			// A quest with the status and, for one in progress, the counts.
			static void Set(QuestState& state, const char* quest, QuestCompletionStatus status,
				std::vector<std::pair<const char*, int32_t>> counts = {})
			{
				// Writes past any unlocking rule. A second call for the same quest overwrites the
				// status but merges the counts, so an o1 set earlier survives a later call that
				// passes none.
				QuestRecord& record = state.quests[N(quest)];
				record.status = status;
				for (const auto& [objective, count] : counts)
					record.objectives[N(objective)] = count;
			}
		};

		TEST_F(QuestStateTest, StatusOfQuestsWithoutAnEntryIsLockedAndWarnsOnlyForUndefinedOnes)
		{
			test::LogCapture log;
			QuestState state;
			Set(state, "st_root", QuestState::Completed);
			EXPECT_EQ(state.GetQuestStatus(N("st_root")), QuestState::Completed);
			EXPECT_EQ(state.GetQuestStatus(N("st_middle")), QuestState::Locked);
			EXPECT_TRUE(log.Problems().empty());
			// Neither st_middle nor st_nowhere has an entry, and both read as Locked. Only the
			// definition differs: st_middle is in the quest table and stays silent, st_nowhere is
			// not and logs a warning.
			EXPECT_EQ(state.GetQuestStatus(N("st_nowhere")), QuestState::Locked);
			EXPECT_EQ(test::Problems(log),
				std::vector<std::string>{"WARNING: Quest status was checked for nonexistent quest: st_nowhere"});
			// A status query must not insert the quest it asks about, or st_middle and st_nowhere
			// would turn up as entries here.
			EXPECT_EQ(state.quests.size(), 1u);
		}

		TEST_F(QuestStateTest, ObjectiveCountsShowOnlyWhileTheQuestIsInProgress)
		{
			QuestState state;
			for (const QuestCompletionStatus status : {QuestState::Unlocked, QuestState::Completed})
			{
				// The count of 3 is exactly what o1 needs, so the 0 and the false below come from
				// the quest's status and not from a missing count.
				Set(state, "st_main", status, {{"o1", 3}});
				EXPECT_EQ(state.GetObjectiveStatus(N("st_main"), N("o1")), 0);
				EXPECT_FALSE(state.IsObjectiveComplete(N("st_main"), N("o1")));
			}
			Set(state, "st_main", QuestState::InProgress, {{"o1", 3}});
			EXPECT_EQ(state.GetObjectiveStatus(N("st_main"), N("o1")), 3);
			EXPECT_TRUE(state.IsObjectiveComplete(N("st_main"), N("o1")));

			test::LogCapture log;
			EXPECT_EQ(state.GetObjectiveStatus(N("st_main"), N("o2")), 0);
			EXPECT_FALSE(state.IsObjectiveComplete(N("st_main"), N("o9")));
			EXPECT_FALSE(state.IsObjectiveComplete(N("st_nowhere"), N("o1")));
			const std::vector<std::string> problems = test::Problems(log);
			// Three queries, two messages: o2 is defined but has no count in this record, o9 is no
			// objective of st_main, and asking about st_nowhere returns false without logging.
			EXPECT_EQ(problems, (std::vector<std::string>{
									"WARNING: Quest=st_main has no objective=o2", "ERROR: No objective with name=o9"}));
		}

		TEST_F(QuestStateTest, AQuestIsReadyWhenAllObjectivesAreMetOrOneThatCompletesItIs)
		{
			// st_ready needs 2 of a and 1 of b, and b carries the CompleteQuest flag. With a=2,
			// b=0 and with a=1, b=1 one objective is met each time, but only the second makes the
			// quest ready.
			struct Case
			{
				int32_t a;
				int32_t b;
				bool ready;
				int32_t completed;
			} cases[] = {
				{2, 0, false, 1}, // a met without the flag, b not met
				{1, 1, true, 1},  // b met, and it completes the quest
				{2, 1, true, 2},
				{0, 0, false, 0},
			};
			for (const Case& c : cases)
			{
				QuestState state;
				Set(state, "st_ready", QuestState::InProgress, {{"a", c.a}, {"b", c.b}});
				EXPECT_EQ(state.IsQuestReady(N("st_ready")), c.ready) << c.a << " " << c.b;
				EXPECT_EQ(state.CountCompletedObjectives(N("st_ready")), c.completed) << c.a << " " << c.b;
			}

			test::LogCapture log;
			const QuestState state;
			// st_ready is defined but has no entry in this state, and these calls go by the entry:
			// each logs its own warning.
			EXPECT_FALSE(state.IsQuestReady(N("st_ready")));
			EXPECT_EQ(state.CountCompletedObjectives(N("st_ready")), 0);
			EXPECT_EQ(test::Problems(log), (std::vector<std::string>{
										  "WARNING: No quest with id=st_ready", "WARNING: No quest with id=st_ready"}));
		}

		TEST_F(QuestStateTest, TheActiveMainQuestIsAMainQuestInProgress)
		{
			QuestState state;
			// st_ready is in progress but no main quest, and st_main is a main quest but merely
			// unlocked, so at first neither qualifies.
			Set(state, "st_ready", QuestState::InProgress);
			Set(state, "st_main", QuestState::Unlocked);
			EXPECT_TRUE(state.GetActiveMainQuest().empty());
			Set(state, "st_main", QuestState::InProgress);
			EXPECT_EQ(state.GetActiveMainQuest(), N("st_main"));
		}

		TEST_F(QuestStateTest, AnOutsetQuestCompletesTheChainThatUnlocksIt)
		{
			const OutsetDefinition outset = test::ParseDefinition<OutsetDefinition>(
				R"(<Outset><Quest State="in_progress">st_main</Quest><Quest State="locked">st_gated</Quest>
					<Quest>st_nowhere</Quest></Outset>)");
			test::LogCapture log;
			QuestState state;
			state.ApplyOutset(outset);

			EXPECT_EQ(state.GetQuestStatus(N("st_main")), QuestState::InProgress);
			// A missing count would also read as 0, but with a warning. The log check further down
			// allows only the one for st_nowhere, so these zeros show that the outset created both
			// counts.
			EXPECT_EQ(state.GetObjectiveStatus(N("st_main"), N("o1")), 0);
			EXPECT_EQ(state.GetObjectiveStatus(N("st_main"), N("o2")), 0);
			EXPECT_EQ(state.quests[N("st_main")].definitionName, N("st_main"));
			EXPECT_EQ(state.GetQuestStatus(N("st_middle")), QuestState::Completed);
			EXPECT_EQ(state.GetQuestStatus(N("st_root")), QuestState::Completed);
			// A locked outset quest gets its entry but leaves its unlocker alone;
			// here the unlocker came from the other quest's chain.
			EXPECT_TRUE(state.quests.contains(N("st_gated")));
			// Locked is also the answer for a missing entry, hence the contains check before it.
			EXPECT_EQ(state.GetQuestStatus(N("st_gated")), QuestState::Locked);
			// The entries are st_main, its unlockers st_middle and st_root, and st_gated; the
			// undefined st_nowhere gets none.
			EXPECT_EQ(state.quests.size(), 4u);
			EXPECT_EQ(test::Problems(log), std::vector<std::string>{"WARNING: Outset contained invalid quest: st_nowhere"});

			// Needs a fresh state, since st_middle was completed above through st_main. Here it
			// gets no entry and reads as Locked by default.
			QuestState lockedOnly;
			lockedOnly.ApplyOutset(test::ParseDefinition<OutsetDefinition>(
				R"(<Outset><Quest State="locked">st_gated</Quest></Outset>)"));
			EXPECT_EQ(lockedOnly.quests.size(), 1u);
			EXPECT_EQ(lockedOnly.GetQuestStatus(N("st_middle")), QuestState::Locked);
		}

		TEST_F(QuestStateTest, InitObjectivesAddsTheMissingCountsAndKeepsTheOthers)
		{
			QuestRecord record;
			record.objectives[N("o1")] = 2;
			QuestState::InitObjectives(DefinitionTable<QuestDefinition>::Instance().Get(N("st_main")), record);
			// The size is checked before the lookups, because operator[] would insert a missing o2
			// with 0 and hide that InitObjectives had not added it.
			EXPECT_EQ(record.objectives.size(), 2u);
			EXPECT_EQ(record.objectives[N("o1")], 2);
			EXPECT_EQ(record.objectives[N("o2")], 0);
		}

		TEST_F(QuestStateTest, ACompletedQuestIsWrittenWithoutObjectives)
		{
			QuestState state;
			// A record may still hold counts when its quest is completed. The writer drops them,
			// so left_over must not reach the archive.
			Set(state, "q", QuestState::Completed, {{"left_over", 4}});
			const Bytes bytes = test::Written([&](OutputArchive& out) { state.Write(out); });
			EXPECT_EQ(bytes, (Bytes{0x51, 0x75, 0x53, 0x74, 0x00, 0x01, 0x01, 0x00, 0x71, 0x51, 0x75, 0x50, 0x72,
								 0x00, 0x06}));
		}

		TEST_F(QuestStateTest, ChunkReadsBackStatusesAndCounts)
		{
			QuestState state;
			Set(state, "st_main", QuestState::InProgress, {{"o1", 2}, {"o2", -1}});
			Set(state, "st_root", QuestState::Completed);
			Set(state, "st_gated", QuestState::Locked);
			const Bytes bytes = test::Written([&](OutputArchive& out) { state.Write(out); });

			QuestState read;
			// This entry is not in the archive. The size of 3 after Read shows that reading
			// replaces the map instead of merging into it.
			Set(read, "st_ready", QuestState::Unlocked);
			InputArchive in = test::ArchiveOf(bytes);
			read.Read(in);
			EXPECT_EQ(in.GetRemaining(), 0u);
			EXPECT_EQ(read.quests.size(), 3u);
			EXPECT_EQ(read.GetObjectiveStatus(N("st_main"), N("o2")), -1);
			EXPECT_EQ(read.GetQuestStatus(N("st_root")), QuestState::Completed);
			EXPECT_EQ(read.GetQuestStatus(N("st_gated")), QuestState::Locked);
			// Comparing the bytes also covers what the checks above leave out, such as o1's count
			// of 2.
			EXPECT_EQ(test::Written([&](OutputArchive& out) { read.Write(out); }), bytes);
		}

		// The quest table is the program's own and keeps what it reads, so the
		// test runs in a process of its own that never loads it.
		TEST(QuestStateWithoutQuests, IsFatal)
		{
			// The threadsafe style runs the test binary anew for the child, with just this test,
			// so tables filled by earlier tests in the parent are not there.
			GTEST_FLAG_SET(death_test_style, "threadsafe");
			EXPECT_EXIT(
				{
					try
					{
						QuestState state;
					}
					catch (const FatalError& error)
					{
						// EXPECT_EXIT matches its pattern against stderr, so the message goes
						// there. Exit code 0 is reached only through this catch; a constructor
						// that returns normally leads to exit code 1.
						std::cerr << "fatal: " << error.what();
						std::exit(0);
					}
					std::exit(1);
				},
				testing::ExitedWithCode(0), "fatal: No quest definitions\\.");
		}
	}
}
