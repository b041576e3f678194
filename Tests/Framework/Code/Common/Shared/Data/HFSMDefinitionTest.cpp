/*
 * Parses small machines written as XML text and compares the resulting states, inputs, transitions
 * and log output with expected values. ParseInto runs the parser over one text and ParseMachine
 * does so with an empty machine; StateNames and Parents flatten the state array so that a whole
 * tree can be compared at once, while State and Input turn a name into an index. Parents,
 * transition targets and inputs are positions in the machine's arrays, with -1 for none. The log
 * capture is set up before parsing, since warnings and errors are part of the result.
 */
#include "Common/Shared/Data/HFSMDefinition.h"

#include "Support/RecordingLogSink.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		// Per-state data that shows which element each state was read from.
		struct Probe
		{
			std::string tag;
			// child_value gives an empty text, not null, when there is no Tag child, so a state
			// without one ends up with an empty tag.
			void Parse(const pugi::xml_node& state) { tag = state.child_value("Tag"); }
		};

		using Machine = HFSMDefinition<Probe>;

		// Returns void because ASSERT_TRUE leaves the function with a plain return; a text that
		// does not load leaves the machine as it was passed in. The document is gone on return, so
		// the tests see only what the machine kept.
		void ParseInto(Machine& machine, const char* xml)
		{
			pugi::xml_document document;
			ASSERT_TRUE(document.load_string(xml)) << xml;
			StateMachineParser::Parse(machine, document.document_element());
		}

		// Each call starts with an empty machine, so indices count from this text alone. ParseInto
		// is called directly where a second text has to land in the same machine.
		Machine ParseMachine(const char* xml)
		{
			Machine machine;
			ParseInto(machine, xml);
			return machine;
		}

		std::vector<std::string> StateNames(const Machine& machine)
		{
			std::vector<std::string> names;
			for (const auto& state : machine.states)
				names.push_back(state.name.ToStdString());
			return names;
		}

		// Lists the parents in the same order as StateNames, so entry i of both lists speaks of
		// the same state; -1 marks a root.
		std::vector<int32_t> Parents(const Machine& machine)
		{
			std::vector<int32_t> parents;
			for (const auto& state : machine.states)
				parents.push_back(state.parent);
			return parents;
		}

		int32_t State(const Machine& machine, const char* name) { return machine.FindState(InternString(name)); }
		int32_t Input(const Machine& machine, const char* name) { return machine.FindInput(InternString(name)); }

		TEST(StateMachineParserTest, StatesAreNumberedDepthFirstBelowTheRoot)
		{
			test::LogCapture log;
			const Machine machine = ParseMachine(R"(<M>
				<State Name="A"><Tag>a</Tag><State Name="B"><Tag>b</Tag></State></State>
				<State Name="C"/>
				<InitialState>C</InitialState></M>)");
			// B is nested in A and so comes before A's sibling C: the added root is 0, A is 1, B
			// is 2 and C is 3. The parents follow from that: A and C hang on 0, B on 1.
			EXPECT_EQ(StateNames(machine), (std::vector<std::string>{"_Root", "A", "B", "C"}));
			EXPECT_EQ(Parents(machine), (std::vector<int32_t>{-1, 0, 1, 0}));
			EXPECT_EQ(machine.states[1].data.tag, "a");
			EXPECT_EQ(machine.states[2].data.tag, "b");
			// The Tag elements belong to A and B, not to M itself, so none of their text may turn
			// up in the root.
			EXPECT_EQ(machine.states[0].data.tag, "");
			EXPECT_EQ(State(machine, "_Root"), 0);
			EXPECT_EQ(machine.initialState, 3);
			EXPECT_TRUE(log.Problems().empty()) << testing::PrintToString(log.Problems());
		}

		// A transition stores indices, so its destination can only be looked up when all states
		// have their numbers.
		TEST(StateMachineParserTest, TransitionsResolveStatesAndInputsOnceAllAreRead)
		{
			test::LogCapture log;
			// A's transition names B before B is written, and inputs that
			// nobody declared.
			const Machine machine = ParseMachine(R"(<M>
				<Input Name="on_ground"/>
				<Transition Destination="A" Input="!"/>
				<State Name="A">
					<Transition Destination="B" Input="!on_ground"/>
					<Transition Destination="Nowhere" Input="jump"/>
				</State>
				<State Name="B"><Transition Destination="A" Input="on_ground"/></State>
				<InitialState>A</InitialState></M>)");
			// on_ground is declared and gets index 0; jump is named only by a transition and is
			// added behind it as a Bool. The lone "!" adds nothing, hence two inputs and not
			// three.
			ASSERT_EQ(machine.inputs.size(), 2u);
			EXPECT_EQ(machine.inputs[1].name, InternString("jump"));
			EXPECT_EQ(machine.inputs[1].type, HFSMInputDefinition::Bool);

			struct Case
			{
				const char* state;
				// Each entry holds the destination's index, the input's index and whether the
				// input is negated.
				std::vector<HFSMTransitionDefinition> transitions;
			};
			const int32_t a = State(machine, "A");
			const int32_t b = State(machine, "B");
			// A is 1, B is 2, on_ground is 0 and jump is 1, so A's first transition reads {2, 0,
			// true}. Its second has destination -1 because no state is called Nowhere; it stays in
			// the list and logs nothing.
			const std::vector<Case> cases = {
				// "!" alone negates the empty name, which is no input.
				{"_Root", {{a, -1, true}}},
				{"A", {{b, 0, true}, {-1, 1, false}}},
				{"B", {{a, 0, false}}},
			};
			for (const Case& c : cases)
				EXPECT_EQ(machine.states[State(machine, c.state)].transitions, c.transitions) << c.state;
			// Only the transition without an input is worth a word.
			EXPECT_EQ(log.Problems(), (std::vector<std::string>{
				"WARNING: Transition from state \"_Root\" to \"A\" has no input and never fires\n"}));
		}

		// The root is 0, the two S states are 1 and 2, and the nameless one is 3. Earlier entries
		// stay in the arrays, so indices do not shift; only the lookup by name passes them over.
		TEST(StateMachineParserTest, ARepeatedNameMeansTheLaterStateOrInput)
		{
			test::LogCapture log;
			const Machine machine = ParseMachine(R"(<M>
				<Input Name="x" Type="trigger"/><Input Name="x"/>
				<State Name="S"><Tag>first</Tag><Transition Destination="" Input="x"/></State>
				<State Name="S"><Tag>second</Tag><Transition Destination="S"/></State>
				<State><Tag>nameless</Tag></State>
				<InitialState>S</InitialState></M>)");
			// Both inputs keep their place: the running machine keeps a value
			// for each.
			ASSERT_EQ(machine.inputs.size(), 2u);
			EXPECT_EQ(machine.inputs[0].type, HFSMInputDefinition::Trigger);
			EXPECT_EQ(Input(machine, "x"), 1);
			// IsTrigger goes by name and so finds the second x, which has no Type and is a Bool,
			// although the first x is a trigger.
			EXPECT_FALSE(machine.IsTrigger(InternString("x")));
			EXPECT_FALSE(machine.IsTrigger(InternString("missing")));

			EXPECT_EQ(State(machine, "S"), 2);
			EXPECT_EQ(machine.initialState, 2);
			// The transition written in the first S is not lost: its source is found by name too,
			// so state 2 collects the transitions of both S elements.
			EXPECT_TRUE(machine.states[1].transitions.empty());
			// A Destination that is empty leads to the state without a name.
			const std::vector<HFSMTransitionDefinition> expected{{3, 1, false}, {2, -1, false}};
			// {3, 1, false} comes from the first S, with the later x as its input; {2, -1, false}
			// is the second S leading to itself without an input.
			EXPECT_EQ(machine.states[2].transitions, expected);
			EXPECT_EQ(State(machine, ""), 3);
			// The transition without an input can never fire, and says so once.
			EXPECT_EQ(log.Problems(), (std::vector<std::string>{
				"WARNING: Transition from state \"S\" to \"S\" has no input and never fires\n"}));
		}

		TEST(StateMachineParserTest, InputTypeIsOneWordOfItsNames)
		{
			struct Case
			{
				const char* xml;
				HFSMInputDefinition::InputType type;
				// Null when the type is read without an error.
				const char* error;
			};
			// A missing Type is silently a Bool. A Type that is present has to match a name
			// exactly, so "Trigger" with a capital and the empty text both log an error and fall
			// back to Bool.
			const std::vector<Case> cases = {
				{R"(<M><Input Name="i"/><State Name="A"/></M>)", HFSMInputDefinition::Bool, nullptr},
				{R"(<M><Input Name="i" Type="trigger"/><State Name="A"/></M>)", HFSMInputDefinition::Trigger, nullptr},
				{R"(<M><Input Name="i" Type="Trigger"/><State Name="A"/></M>)", HFSMInputDefinition::Bool,
					"ERROR: Failed to parse enum: Trigger\n"},
				{R"(<M><Input Name="i" Type=""/><State Name="A"/></M>)", HFSMInputDefinition::Bool,
					"ERROR: Failed to parse enum: \n"},
			};
			for (const Case& c : cases)
			{
				// A new capture for each case keeps the counts from adding up over the table.
				test::LogCapture log;
				const Machine machine = ParseMachine(c.xml);
				ASSERT_EQ(machine.inputs.size(), 1u) << c.xml;
				EXPECT_EQ(machine.inputs[0].type, c.type) << c.xml;
				// Every case lacks its InitialState; only the type's error counts here.
				EXPECT_EQ(log.Problems().size(), c.error ? 2u : 1u) << c.xml;
				if (c.error)
				{
					EXPECT_TRUE(log.Contains(c.error)) << c.xml;
				}
			}
		}

		TEST(StateMachineParserTest, AnInitialStateThatIsNoStateFallsBackToTheFirst)
		{
			struct Case
			{
				const char* xml;
				int32_t initialState;
				const char* error;
			};
			// Idle is 1 in the first three texts, as the root takes 0 and is not used as the
			// fallback. A missing InitialState is looked up as the empty name, which is why the
			// message then quotes nothing.
			const std::vector<Case> cases = {
				{R"(<M><State Name="Idle"/><InitialState>Idle</InitialState></M>)", 1, nullptr},
				{R"(<M><State Name="Idle"/><State Name="Run"/><InitialState>Idle2</InitialState></M>)", 1,
					"ERROR: Failed to find initial HFSM state \"Idle2\"; defaulting to Idle\n"},
				{R"(<M><State Name="Idle"/></M>)", 1, "ERROR: Failed to find initial HFSM state \"\"; defaulting to Idle\n"},
				// Without a state of its own there is no state to start in.
				{R"(<M><InitialState>Idle</InitialState></M>)", -1,
					"ERROR: Failed to find initial HFSM state \"Idle\"; defaulting to \n"},
			};
			for (const Case& c : cases)
			{
				test::LogCapture log;
				const Machine machine = ParseMachine(c.xml);
				EXPECT_EQ(machine.initialState, c.initialState) << c.xml;
				// Comparing the whole list also shows that a good text logs nothing and a bad one
				// exactly one line.
				const std::vector<std::string> expected = c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{};
				EXPECT_EQ(log.Problems(), expected) << c.xml;
			}
		}

		// A record read over a copy of its template reads its machine into the
		// copied one.
		TEST(StateMachineParserTest, AMachineReadOverAnotherIsAppendedToIt)
		{
			test::LogCapture log;
			Machine machine = ParseMachine(R"(<M><Input Name="a"/>
				<State Name="Idle"><Transition Destination="Idle" Input="a"/></State>
				<InitialState>Idle</InitialState></M>)");
			// The first text took states 0 and 1 and input 0. This one adds its own root at 2,
			// Idle at 3 and Walk at 4, with inputs a at 1 and b at 2; equal names are not merged.
			ParseInto(machine, R"(<M><Input Name="a"/><Input Name="b"/>
				<State Name="Idle"><Transition Destination="Walk" Input="b"/></State><State Name="Walk"/>
				<InitialState>Walk</InitialState></M>)");
			EXPECT_EQ(StateNames(machine), (std::vector<std::string>{"_Root", "Idle", "_Root", "Idle", "Walk"}));
			// The second root has no parent either, and its states hang on 2: two separate trees
			// share one array.
			EXPECT_EQ(Parents(machine), (std::vector<int32_t>{-1, 0, -1, 2, 2}));
			EXPECT_EQ(machine.inputs.size(), 3u);
			// Lookups by name now lead to the entries of the second text.
			EXPECT_EQ(State(machine, "_Root"), 2);
			EXPECT_EQ(State(machine, "Idle"), 3);
			EXPECT_EQ(Input(machine, "a"), 1);
			EXPECT_EQ(machine.initialState, 4);
			// The first Idle keeps the transition it had, still pointing at state 1 and input 0.
			// Resolving the second text by name must not touch it, although both texts have an
			// Idle and an a.
			EXPECT_EQ(machine.states[1].transitions, (std::vector<HFSMTransitionDefinition>{{1, 0, false}}));
			EXPECT_EQ(machine.states[3].transitions, (std::vector<HFSMTransitionDefinition>{{4, 2, false}}));
			EXPECT_TRUE(log.Problems().empty()) << testing::PrintToString(log.Problems());
		}
	}
}
