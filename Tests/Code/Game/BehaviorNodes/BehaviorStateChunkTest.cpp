/*
 * Checks the saved form of behavior states produced by really compiling and running trees.
 * Compiled builds a definition, Bound gives it one zeroed stack per program, RunTree advances a
 * program, and the states are then written, loaded into freshly bound ones and run on. Comparing
 * bytes as well as later results shows that a loaded tree continues exactly where the saved one
 * stood.
 */
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Common/Shared/StringPool.h"
#include "Game/BehaviorNodes/BehaviorNodeRegistration.h"
#include "Game/Behaviors/BehaviorNodeKinds.h"
#include "Game/Definitions/BehaviorDefinition.h"
#include "Support/ArchiveBytes.h"
#include "Support/DefinitionParsing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		using test::Bytes;

		BehaviorDefinition Compiled(const std::string& tree)
		{
			// The node kinds must be registered before the tree is parsed.
			RegisterBehaviorNodes();
			BehaviorDefinition definition;
			definition.name = InternString("b");
			test::ParseInto(definition, ("<Behavior>" + tree + "</Behavior>").c_str());
			return definition;
		}

		// Loading with a fixed buffer needs these stacks sized in advance, one for each program of
		// the definition.
		BehaviorStates Bound(const BehaviorDefinition& definition)
		{
			BehaviorStates states(definition.programSet.programs.size());
			for (BehaviorState& state : states)
				state.data.assign(static_cast<std::size_t>(definition.stackSize), 0);
			return states;
		}

		// Passes no world, no simulators and entity id 0, so the trees here must consist of nodes
		// that run without them.
		BehaviorResult RunTree(const BehaviorDefinition& definition, BehaviorStates& states, float step,
			int32_t program = 0)
		{
			return RunBehaviorProgram(definition.programSet, states, program, step, nullptr, nullptr, 0);
		}

		Bytes StateBytes(const BehaviorState& state)
		{
			OutputArchive out;
			WriteBehaviorState(out, state);
			return test::BytesOf(out);
		}

		TEST(BehaviorStateChunkTest, StatesAreSavedWhereTheyStand)
		{
			const BehaviorDefinition wait = Compiled("<Wait Time='1'/>");
			BehaviorStates states = Bound(wait);
			// After the tag and version byte come top, frameStart and nodeIndex as four-byte
			// integers, here 0, 0 and -1, then the last result in one byte.
			EXPECT_EQ(StateBytes(states[0]),
				(Bytes{0x42, 0x54, 0x53, 0x74, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x06}));
			RunTree(wait, states, 0.25f);
			// Now top is 16 and the node index 0, and the 16 stack bytes follow. The frame ends in
			// two floats: the full time 1.0 and the remaining 0.75.
			EXPECT_EQ(StateBytes(states[0]),
				(Bytes{0x42, 0x54, 0x53, 0x74, 0x00, 0x10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x06, 0x04, 0, 0, 0, 0, 0,
					0, 0, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x40, 0x3F}));

			// Reset while running: node -1 over the old stack, which a load
			// keeps and the next run discards, starting from the root.
			states[0].nodeIndex = -1;
			const Bytes reset = StateBytes(states[0]);
			EXPECT_EQ(Bytes(reset.begin() + 5, reset.begin() + 18),
				(Bytes{0x10, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x06}));
			BehaviorStates loaded = Bound(wait);
			InputArchive in = test::ArchiveOf(reset);
			ReadBehaviorState(in, loaded[0], true, &wait.programSet.programs[0]);
			EXPECT_EQ(loaded[0].top, 16);
			RunTree(wait, loaded, 0.25f);
			// A restarted Wait has 1 - 0.25 = 0.75 left; resuming the old frame would have left
			// 0.5.
			EXPECT_EQ(ReadFrameField<float>(loaded[0].data.data(), 12), 0.75f);

			// Finished: node index at the node count, nothing on the stack.
			const BehaviorDefinition done = Compiled("<Sequence><Sequence/></Sequence>");
			BehaviorStates finished = Bound(done);
			EXPECT_EQ(RunTree(done, finished, 0.25f), BehaviorResult::Success);
			EXPECT_EQ(StateBytes(finished[0]),
				(Bytes{0x42, 0x54, 0x53, 0x74, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0x02, 0, 0, 0, 0x02}));
		}

		TEST(BehaviorStateChunkTest, ProgramsWithAPendingHandlerRoundTrip)
		{
			const BehaviorDefinition definition = Compiled(
				"<Sequence><Event Name='hurt'><Sequence><Wait Time='1'/><Wait Time='1'/></Sequence></Event>"
				"<Wait Time='5'/></Sequence>");
			ASSERT_EQ(definition.programSet.programs.size(), 2u);
			BehaviorStates states = Bound(definition);
			BehaviorEventPrograms handlers;
			// The main program has to be running before the dispatch, or no Event would be
			// listening. Dispatching only queues program 1, so the test runs it by hand.
			RunTree(definition, states, 0.5f);
			ASSERT_TRUE(DispatchBehaviorEvents(definition.programSet, states, 0, handlers, 4));
			EXPECT_EQ(RunTree(definition, states, 0.5f, 1), BehaviorResult::Running);

			OutputArchive out;
			WriteBehaviorPrograms(out, states, 0, handlers);
			const Bytes bytes = test::BytesOf(out);
			BehaviorStates loaded = Bound(definition);
			// A value the chunk cannot hold here, so the 0 expected below must come from the
			// bytes.
			int32_t mainProgram = -5;
			BehaviorEventPrograms loadedHandlers;
			InputArchive in = test::ArchiveOf(bytes);
			ReadBehaviorPrograms(in, loaded, mainProgram, loadedHandlers, true, &definition.programSet);
			EXPECT_EQ(in.GetRemaining(), 0u);
			EXPECT_EQ(mainProgram, 0);
			EXPECT_EQ(loadedHandlers, (BehaviorEventPrograms{1}));
			OutputArchive again;
			WriteBehaviorPrograms(again, loaded, mainProgram, loadedHandlers);
			EXPECT_EQ(test::BytesOf(again), bytes);

			// Both go on alike: the handler's second Wait starts after 2 s.
			for (int i = 0; i < 5; ++i)
				EXPECT_EQ(RunTree(definition, loaded, 0.5f, 1), RunTree(definition, states, 0.5f, 1)) << i;
			// Equal results could still hide different remaining times; the bytes would show them.
			EXPECT_EQ(StateBytes(loaded[1]), StateBytes(states[1]));
		}
	}
}
