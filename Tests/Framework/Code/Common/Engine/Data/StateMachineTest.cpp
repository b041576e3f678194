/*
 * Drives a state machine, defined in a small XML text, through its inputs and checks where it ends
 * up. The text is parsed into a definition, a machine is built on that definition, and each test
 * sets inputs or fires triggers before calling Update. One Update may follow several transitions,
 * and its result tells apart no change, re-entry of the same state and a real change. Plain inputs
 * keep their value between updates, whereas triggers are used up.
 */
#include "Common/Engine/Data/StateMachine.h"

#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		struct NoData
		{
			void Parse(const pugi::xml_node&) {}
		};

		using Definition = HFSMDefinition<NoData>;
		using Machine = HFSM<NoData>;

		// A and B lead to each other on "loop"; "hop" (a trigger) goes A to B
		// and B to C; "!calm" goes C to A; "stay" re-enters A; the root sends
		// every state to C on "panic"; "lost" names no state.
		Definition MakeDefinition()
		{
			// The document is destroyed when this function returns, so the definition must not
			// refer back into it.
			pugi::xml_document document;
			// EXPECT is used because googletest's ASSERT macros cannot appear in a function that
			// returns a value. In A, "lost" stands before "stay" so that the missing destination
			// is met first.
			EXPECT_TRUE(document.load_string(R"(<Machine>
				<Input Name="hop" Type="trigger"/><Input Name="loop"/><Input Name="calm"/>
				<Input Name="stay"/><Input Name="panic"/><Input Name="lost" Type="trigger"/>
				<State Name="A">
					<Transition Destination="Nowhere" Input="lost"/>
					<Transition Destination="A" Input="stay"/>
					<Transition Destination="B" Input="hop"/>
					<Transition Destination="B" Input="loop"/>
				</State>
				<State Name="B"><Transition Destination="C" Input="hop"/><Transition Destination="A" Input="loop"/></State>
				<State Name="C"><Transition Destination="A" Input="!calm"/></State>
				<Transition Destination="C" Input="panic"/>
				<InitialState>A</InitialState></Machine>)"));
			Definition definition;
			StateMachineParser::Parse(definition, document.document_element());
			return definition;
		}

		class StateMachineTest : public ::testing::Test
		{
		protected:
			std::string Current() const { return machine.GetCurrentState().name.ToStdString(); }

			// Must stay declared before the machine, which is initialised from it.
			const Definition definition = MakeDefinition();
			Machine machine{definition};
		};

		TEST_F(StateMachineTest, TriggerMovesOneStepAndIsClearedByTheUpdate)
		{
			// With "calm" set, the "!calm" transition is blocked and the machine can rest in C;
			// otherwise it would go straight on to A.
			machine.SetInput(InternString("calm"), true);
			EXPECT_EQ(machine.Update(), Machine::NoChange);
			machine.TriggerInput(InternString("hop"));
			// B also leaves on "hop", yet the machine stops there: the first transition consumes
			// the trigger.
			EXPECT_EQ(machine.Update(), Machine::Changed);
			EXPECT_EQ(Current(), "B");
			EXPECT_EQ(machine.Update(), Machine::NoChange);

			// A trigger nobody listens to in C is gone after the next update.
			machine.TriggerInput(InternString("hop"));
			machine.Update();
			EXPECT_EQ(Current(), "C");
			machine.TriggerInput(InternString("lost"));
			machine.Update();
			EXPECT_EQ(machine.GetInputs()[definition.FindInput(InternString("lost"))], 0);
		}

		TEST_F(StateMachineTest, NegatedInputAndRootTransitionsFire)
		{
			ASSERT_TRUE(machine.SetState(InternString("C")));
			// "!calm" on a never-set input fires at once.
			EXPECT_EQ(machine.Update(), Machine::Changed);
			EXPECT_EQ(Current(), "A");
			machine.SetInput(InternString("calm"), true);
			// "calm" has to be set along with "panic", or C would lead back to A and the two
			// states would chase each other.
			machine.SetInput(InternString("panic"), true);
			EXPECT_EQ(machine.Update(), Machine::Changed);
			EXPECT_EQ(Current(), "C");
		}

		TEST_F(StateMachineTest, ReenteringTheStateIsNoChange)
		{
			machine.SetInput(InternString("stay"), true);
			EXPECT_EQ(machine.Update(), Machine::Reentered);
			// A missing destination consumes its trigger and the search goes on.
			machine.TriggerInput(InternString("lost"));
			// "stay" is still set from above, so the search passes the dead "lost" transition and
			// re-enters A again.
			EXPECT_EQ(machine.Update(), Machine::Reentered);
			EXPECT_TRUE(machine.SetState(InternString("A")));
			EXPECT_EQ(Current(), "A");
		}

		TEST_F(StateMachineTest, LoopStopsAfterTenChangesWithAWarning)
		{
			test::LogCapture log;
			machine.SetInput(InternString("loop"), true);
			// Ten changes starting from A alternate B, A, B and so on, and the tenth lands on A.
			// The result is still Changed, although the start and end states are the same.
			EXPECT_EQ(machine.Update(), Machine::Changed);
			EXPECT_EQ(Current(), "A");
			EXPECT_EQ(log.Problems(),
				std::vector<std::string>{"WARNING: Overran maximum number of state machine transitions (starting "
										 "from A, ending in A), this usually indicates a loop that should be fixed\n"});
		}

		TEST_F(StateMachineTest, WrongNamesAndKindsChangeNothing)
		{
			test::LogCapture log;
			EXPECT_FALSE(machine.SetState(InternString("Z")));
			machine.SetInput(InternString("hop"), true);
			machine.TriggerInput(InternString("loop"));
			machine.SetInput(InternString("unknown"), true);
			// One entry too few: the whole vector is refused, so none of its ones reach the inputs
			// compared below.
			EXPECT_FALSE(machine.SetInputs(std::vector<uint8_t>(definition.inputs.size() - 1, 1)));
			EXPECT_EQ(Current(), "A");
			EXPECT_EQ(machine.GetInputs(), PooledVector<uint8_t>(definition.inputs.size(), 0));
			// The unknown input name is ignored silently, which is why four messages stand against
			// five rejected calls.
			EXPECT_EQ(log.Problems(),
				(std::vector<std::string>{"ERROR: Failed to find state Z\n",
					"WARNING: HFSM input \"hop\" is a trigger; use TriggerInput instead\n",
					"WARNING: HFSM input \"loop\" is not a trigger; use SetInput instead\n",
					"ERROR: Mismatching number of inputs in state machine, inputs not set.\n"}));
			EXPECT_TRUE(machine.SetInputs(std::vector<uint8_t>(definition.inputs.size(), 1)));
		}
	}
}
