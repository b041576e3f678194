#include "Common/Shared/Log.h"
#include "Common/Shared/Random.h"
#include "Common/Shared/StringPool.h"
#include "Game/BehaviorNodes/BehaviorNodeRegistration.h"
#include "Game/Behaviors/BehaviorNodeKinds.h"
#include "Game/Definitions/BehaviorDefinition.h"
#include "Code/Game/BehaviorNodes/BehaviorTestTree.h"
#include "Support/DefinitionParsing.h"
#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::Frame60;
		using test::Tree;

		using Results = std::vector<BehaviorResult>;
		constexpr BehaviorResult F = BehaviorResult::Failure;
		constexpr BehaviorResult S = BehaviorResult::Success;
		constexpr BehaviorResult R = BehaviorResult::Running;

		TEST(BehaviorTreeRunTest, GenericKindsGiveTheirResultsRunByRun)
		{
			const struct
			{
				const char* tree;
				Results results;
				// Message lines logged over all the runs.
				std::vector<std::string> messages;
			} cases[] = {
				{"<Sequence/>", {S, S}, {}},
				{"<Select/>", {F}, {}},
				{"<Random/>", {S}, {}},
				// A leaf root restarts at every run, once per run.
				{"<Message Text='m'/>", {S, S, S}, {"m", "m", "m"}},
				{"<Message/>", {S}, {""}},
				{"<Select><Message Text='a' Succeed='false'/><Message Text='b'/><Message Text='c'/></Select>", {S},
					{"a", "b"}},
				{"<Sequence><Message Text='a'/><Message Text='b' Invert='true'/><Message Text='c'/></Sequence>", {F},
					{"a", "b"}},
				{"<Wait Time='0.01'/>", {R, S, R, S}, {}},
				{"<Wait Time='0'/>", {R, R, R}, {}},
				{"<WaitRandom Max='0'/>", {R, R, R}, {}},
				{"<WaitRandom Min='0.02' Max='0.02'/>", {R, S}, {}},
				// The remaining time stays in the frame across updates.
				{"<Sequence><Wait Time='0.04'/><Message Text='done'/></Sequence>", {R, R, S}, {"done"}},
				{"<Repeat Count='3'><Message Text='tick'/></Repeat>", {S}, {"tick", "tick", "tick"}},
				{"<Repeat Count='3' StopOnFailure='true'><Message Text='tick' Invert='true'/></Repeat>", {F}, {"tick"}},
				{"<Repeat Count='3'><Message Text='tick' Invert='true'/></Repeat>", {S}, {"tick", "tick", "tick"}},
				{"<Message Text='x' Succeed='false'/>", {F}, {"x"}},
				{"<Wait Time='0.01' Succeed='false'/>", {R, F}, {}},
			};
			for (const auto& c : cases)
			{
				test::LogCapture log;
				Tree tree(c.tree);
				Results results;
				for (std::size_t i = 0; i < c.results.size(); ++i)
					results.push_back(tree.Run());
				EXPECT_EQ(results, c.results) << c.tree;
				std::vector<std::string> messages;
				for (const std::string& line : log.Lines())
					if (line.rfind("INFO: ", 0) == 0)
						messages.push_back(line.substr(6, line.size() - 7));
				EXPECT_EQ(messages, c.messages) << c.tree;
				EXPECT_TRUE(log.Problems().empty()) << c.tree;
			}
		}

		// A name no kind bears compiles as an Event, which takes exactly one
		// child: alone it is reported and leaves nothing to run, which fails.
		TEST(BehaviorTreeRunTest, ANameNoKindBearsCompilesAsAnEvent)
		{
			test::LogCapture log;
			Tree tree("<NoSuchKind/>");
			EXPECT_TRUE(tree.definition.programSet.programs.at(0).nodes.empty());
			EXPECT_EQ(tree.Run(), F);
			EXPECT_EQ(log.Problems(),
				std::vector<std::string>{"ERROR: Invalid number of child behavior nodes for node: Event\n"});
		}

		TEST(BehaviorTreeRunTest, RandomTakesTheChildTheGeneratorPicks)
		{
			Random random(12345);
			Random* before = GetGlobalRandom();
			SetGlobalRandom(&random);
			test::LogCapture log;
			Tree tree("<Random><Message Text='0'/><Message Text='1'/><Message Text='2'/></Random>");
			for (int i = 0; i < 4; ++i)
				EXPECT_EQ(tree.Run(), S);
			SetGlobalRandom(before);
			EXPECT_EQ(log.Lines(), (std::vector<std::string>{"INFO: 1\n", "INFO: 2\n", "INFO: 1\n", "INFO: 2\n"}));
		}

		TEST(BehaviorTreeRunTest, StackSizeMustHoldTheDeepestPath)
		{
			// 5 × 12 + 16 + 16 bytes on the path to the Wait.
			const std::string tree
				= "<Sequence><Sequence><Sequence><Sequence><Sequence><Repeat><Wait Time='1'/></Repeat></Sequence>"
				  "</Sequence></Sequence></Sequence></Sequence>";
			Tree fits(tree, 92);
			EXPECT_EQ(fits.Run(), R);
			EXPECT_EQ(fits.states[0].top, 92);

			Tree tight(tree, 91);
			test::LogCapture log;
			try
			{
				tight.Run();
				ADD_FAILURE() << "no overflow";
			}
			catch (const FatalError& error)
			{
				EXPECT_EQ(std::string(error.what()), "Stack overflow in behavior tree \"b\". In behaviors.xml, set "
													 "<Behavior Name=\"b\" StackSize=\"92\"> (or a bit higher).\n");
			}
			// Nothing was copied past the bytes in use.
			EXPECT_EQ(tight.states[0].top, 76);
		}

		TEST(BehaviorTreeRunTest, KindRunsCountWhatExecutedNotWhatWasCompiled)
		{
			// The Select ends at its first child's success: the Wait behind it
			// is compiled but never runs, and the Message runs once a run.
			Tree tree("<Select><Message Text='a'/><Wait Time='1'/></Select>");
			const BehaviorNodeKindRegistry& registry = BehaviorNodeKindRegistry::Instance();
			const auto runsOf = [&registry](const char* kind) {
				return BehaviorKindRuns()[static_cast<std::size_t>(registry.Lookup(kind))];
			};
			test::LogCapture log;
			const uint32_t select = runsOf("Select");
			const uint32_t message = runsOf("Message");
			const uint32_t wait = runsOf("Wait");
			EXPECT_EQ(tree.Run(), S);
			EXPECT_EQ(tree.Run(), S);
			EXPECT_EQ(runsOf("Message") - message, 2u);
			EXPECT_EQ(runsOf("Wait") - wait, 0u);
			EXPECT_GE(runsOf("Select") - select, 2u);
		}

		TEST(BehaviorTreeRunTest, RunBudgetStopsALoopAndTheProgramGoesOn)
		{
			const struct
			{
				int count;
				bool warned;
			} cases[] = {
				// The Wait, the Sequence entering the Repeat, 2 per pass and the
				// Repeat's and the Sequence's ends: 2 × count + 4 executions.
				{125, false},
				{126, true},
				{127, true},
			};
			for (const auto& c : cases)
			{
				const std::string xml = "<Sequence><Wait Time='0.01'/><Repeat Count='" + std::to_string(c.count)
					+ "'><Reset/></Repeat></Sequence>";
				Tree tree(xml);
				EXPECT_EQ(tree.Run(), R);
				test::LogCapture log;
				tree.Run();
				EXPECT_EQ(log.CountContaining("WARNING: Exceeded max run count when running behavior program \"b\"."),
					c.warned ? 1u : 0u)
					<< c.count;
				// Cut off one short of the end, the program finishes next time
				// without restarting.
				const bool finished = tree.states[0].nodeIndex == 4;
				EXPECT_EQ(finished, c.count != 127) << c.count;
				if (!finished)
				{
					EXPECT_EQ(tree.Run(), S);
					EXPECT_EQ(tree.states[0].nodeIndex, 4);
				}
			}

			// Without an end: a warning per run, and the passes go on counting.
			Tree endless("<Repeat><Reset/></Repeat>");
			test::LogCapture log;
			endless.Run();
			endless.Run();
			EXPECT_EQ(log.CountContaining("Exceeded max run count"), 2u);
			EXPECT_EQ(ReadFrameField<uint16_t>(endless.states[0].data.data(), 10), 256);
		}

		TEST(BehaviorTreeRunTest, EventsReachTheInnermostListenerOnce)
		{
			Tree tree("<Sequence><Event Name='hurt'><Reset/></Event><Event Name='hurt'><Reset/></Event>"
					  "<Event Name='noise'><Reset/></Event><Sequence><Event Name='fall'><Reset/></Event>"
					  "<Event Name='noise'><Reset/></Event><Wait Time='10'/></Sequence><Event Name='land'><Reset/></Event>"
					  "</Sequence>");
			ASSERT_EQ(tree.definition.programSet.programs.size(), 7u);
			// Not running yet: nothing consumed.
			EXPECT_FALSE(tree.Dispatch(4));
			EXPECT_EQ(tree.Run(), R);
			EXPECT_EQ(ListenedBehaviorEvents(tree.states[0], tree.definition.programSet.programs[0]), 4u | 512 | 8);

			// The inner "noise" wins, only the first "hurt" Event starts, and
			// "land", after the running Sequence, is not heard yet.
			EXPECT_TRUE(tree.Dispatch(4 | 512 | 32));
			EXPECT_EQ(tree.handlers, (BehaviorEventPrograms{5, 1}));
			// A pending handler is not queued again.
			EXPECT_TRUE(tree.Dispatch(4 | 8));
			EXPECT_EQ(tree.handlers, (BehaviorEventPrograms{5, 1, 4}));
		}

		TEST(BehaviorTreeRunTest, EventAfterALongSiblingListensOnceItFinished)
		{
			Tree tree("<Sequence><Wait Time='0.02'/><Event Name='hurt'><Reset/></Event><Wait Time='10'/></Sequence>");
			tree.Run(Frame60);
			EXPECT_TRUE(tree.Dispatch(4));
			EXPECT_TRUE(tree.handlers.empty());
			tree.Run(Frame60);
			tree.Run(Frame60);
			EXPECT_TRUE(tree.Dispatch(4));
			EXPECT_EQ(tree.handlers, (BehaviorEventPrograms{1}));
		}

		TEST(BehaviorTreeRunTest, ProgramWithoutNodesNeverRuns)
		{
			test::LogCapture log;
			Tree tree("<Wait><Reset/></Wait>");
			ASSERT_TRUE(tree.definition.programSet.programs[0].nodes.empty());
			EXPECT_EQ(tree.Run(), F);
			EXPECT_EQ(tree.states[0].nodeIndex, -1);
			EXPECT_FALSE(tree.Dispatch(4));
		}
	}
}
