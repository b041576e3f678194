/*
 * Checks the chunk formats of one behavior state and of a whole set of programs, and what the
 * readers refuse. The tests write hand-built states, alter fields or bytes, and read the result
 * through the ReadInto helpers, which turn a CorruptData exception into its message. Reading works
 * either into buffers of fixed size or into open ones that are sized from the chunk. When the
 * reader is also given the programs, it checks node and program indices against them.
 */
#include "Game/Behaviors/BehaviorState.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Behaviors/BehaviorProgram.h"
#include "Support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vek::test
{
	namespace
	{
		// Tag, version 0, then top 0, frameStart 0 and nodeIndex -1 in four bytes each, and the
		// last result. The result is zigzag coded, so 0x06 stands for 3.
		const Bytes FreshState = {'B', 'T', 'S', 't', 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x06};

		Bytes Written(const BehaviorState& state)
		{
			OutputArchive out;
			WriteBehaviorState(out, state);
			return BytesOf(out);
		}

		// Writes the states first, then the main program index, then the pending handlers.
		Bytes Written(const BehaviorStates& states, int32_t mainProgram, const BehaviorEventPrograms& events)
		{
			OutputArchive out;
			WriteBehaviorPrograms(out, states, mainProgram, events);
			return BytesOf(out);
		}

		// The error message of reading the bytes into the state; "" when the
		// chunk was read and nothing was left.
		std::string ReadInto(BehaviorState& state, const Bytes& bytes, bool fixedBuffer)
		{
			InputArchive in = ArchiveOf(bytes);
			try
			{
				// No program is passed, so the node index is not held against a node count here.
				ReadBehaviorState(in, state, fixedBuffer);
			}
			catch (const InputArchive::CorruptData& error)
			{
				return error.what();
			}
			return in.GetRemaining() == 0 ? "" : "bytes left";
		}

		// Like the overload above, for the chunk of all programs. No program set is passed, so
		// indices beyond the states are accepted.
		std::string ReadInto(BehaviorStates& states, int32_t& mainProgram, BehaviorEventPrograms& events,
			const Bytes& bytes, bool fixedBuffers)
		{
			InputArchive in = ArchiveOf(bytes);
			try
			{
				ReadBehaviorPrograms(in, states, mainProgram, events, fixedBuffers);
			}
			catch (const InputArchive::CorruptData& error)
			{
				return error.what();
			}
			return in.GetRemaining() == 0 ? "" : "bytes left";
		}

		// Two Message frames (kind 3, 8 bytes), the upper one 8 bytes back
		// from the lower, on a 20-byte stack.
		const Bytes TwoFrames = {3, 1, 0, 0, 1, 2, 3, 4, 3, 0, 8, 0, 5, 6, 7, 8};

		BehaviorState RunningState()
		{
			BehaviorState state;
			state.data.assign(20, 0);
			std::copy(TwoFrames.begin(), TwoFrames.end(), state.data.begin());
			// The upper frame spans bytes 8 to 16, hence frameStart 8 and top 16. The last four
			// bytes of the buffer are unused and must not be saved.
			state.top = 16;
			state.frameStart = 8;
			state.nodeIndex = 2;
			state.lastResult = BehaviorResult::Success;
			return state;
		}

		TEST(BehaviorStateTest, FreshStateIsTheHeaderWithNodeMinusOneAndResultContinue)
		{
			BehaviorState fresh;
			// The buffer's 90 bytes leave no trace in the chunk, since only the bytes below top
			// are written.
			fresh.data.assign(90, 0);
			EXPECT_EQ(Written(fresh), FreshState);

			const Bytes running = Written(RunningState());
			ASSERT_EQ(running.size(), FreshState.size() + 16);
			EXPECT_EQ(Bytes(running.begin() + 5, running.begin() + 18),
				(Bytes{16, 0, 0, 0, 8, 0, 0, 0, 2, 0, 0, 0, 0x02}));
			EXPECT_EQ(Bytes(running.begin() + 18, running.end()), TwoFrames);
		}

		TEST(BehaviorStateTest, ReadingKeepsAFixedBufferAndSizesAnOpenOne)
		{
			const Bytes running = Written(RunningState());
			BehaviorState fixed;
			// Two bytes longer than the saved stack; the filler shows that reading leaves the
			// bytes past top alone.
			fixed.data.assign(18, 0xEE);
			ASSERT_EQ(ReadInto(fixed, running, true), "");
			Bytes expected = TwoFrames;
			expected.push_back(0xEE);
			expected.push_back(0xEE);
			EXPECT_EQ(Bytes(fixed.data.begin(), fixed.data.end()), expected);
			EXPECT_EQ(fixed.top, 16);
			EXPECT_EQ(fixed.frameStart, 8);
			EXPECT_EQ(fixed.nodeIndex, 2);
			EXPECT_EQ(fixed.lastResult, BehaviorResult::Success);

			BehaviorState open;
			ASSERT_EQ(ReadInto(open, running, false), "");
			EXPECT_EQ(Bytes(open.data.begin(), open.data.end()), TwoFrames);

			// A save made with a larger stack size never writes past the buffer.
			BehaviorState small;
			small.data.assign(15, 0);
			// The stack needs 16 bytes and the buffer has 15, so the read must fail before copying
			// any of them.
			EXPECT_NE(ReadInto(small, running, true), "");
			EXPECT_EQ(small.data, BehaviorStack(15, 0));
		}

		TEST(BehaviorStateTest, MalformedChunksAreCorruptData)
		{
			auto with = [](std::size_t at, uint8_t value) {
				Bytes bytes = FreshState;
				bytes[at] = value;
				return bytes;
			};
			// Makes top 0x7FFFFFFF, the largest positive value, with no stack bytes behind it.
			Bytes hugeTop = FreshState;
			hugeTop[5] = 0xFF;
			hugeTop[6] = 0xFF;
			hugeTop[7] = 0xFF;
			hugeTop[8] = 0x7F;
			// In the zigzag coding 0x08 is 4 and 0x01 is -1, the values just outside the accepted
			// 0 to 3. Setting byte 8 to 0x80 flips the sign of top, which is reported like a stack
			// that is too long.
			const struct
			{
				const char* name;
				Bytes bytes;
				const char* error;
			} cases[] = {
				{"tag", with(3, 'r'), "Invalid tag"},
				{"version 1", with(4, 0x01), "Invalid version"},
				{"last result 4", with(17, 0x08), "Invalid enum value."},
				{"last result -1", with(17, 0x01), "Invalid enum value."},
				{"top beyond the bytes left", with(5, 0x01), "Unexpected end of stream"},
				{"huge top", hugeTop, "Unexpected end of stream"},
				{"negative top", with(8, 0x80), "Unexpected end of stream"},
			};
			for (const auto& c : cases)
			{
				BehaviorState open;
				EXPECT_EQ(ReadInto(open, c.bytes, false), c.error) << c.name;
				EXPECT_TRUE(open.data.empty()) << c.name << ": nothing is sized for data that is not there";
			}
			const Bytes running = Written(RunningState());
			// Tries every proper prefix of the 34 bytes, from none to 33, so a cut inside any
			// field is covered.
			for (std::size_t cut = 0; cut < running.size(); ++cut)
			{
				BehaviorState fixed;
				fixed.data.assign(20, 0);
				EXPECT_EQ(ReadInto(fixed, Bytes(running.begin(), running.begin() + cut), true),
					"Unexpected end of stream")
					<< cut;
			}
		}

		TEST(BehaviorStateTest, ProgramsChunkKeepsStatesMainProgramAndPendingHandlers)
		{
			BehaviorStates states = {RunningState(), BehaviorState()};
			states[1].data.assign(12, 0);
			const Bytes bytes = Written(states, 1, {2, 3});
			EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 6), (Bytes{'B', 'T', 'P', 'r', 0x00, 0x02}));
			// The last 13 bytes are main program 1 in four bytes, the handler count 2 in one, and
			// the handlers 2 and 3 in four each.
			EXPECT_EQ(Bytes(bytes.end() - 13, bytes.end()), (Bytes{1, 0, 0, 0, 0x02, 2, 0, 0, 0, 3, 0, 0, 0}));

			BehaviorStates bound(2);
			for (BehaviorState& state : bound)
				state.data.assign(20, 0);
			int32_t mainProgram = 0;
			// A leftover handler that reading must replace, not append to.
			BehaviorEventPrograms events = {9};
			ASSERT_EQ(ReadInto(bound, mainProgram, events, bytes, true), "");
			EXPECT_EQ(mainProgram, 1);
			EXPECT_EQ(events, (BehaviorEventPrograms{2, 3}));
			EXPECT_EQ(Written(bound, mainProgram, events), bytes);

			// A scratch list takes the stored states, each as long as its top.
			BehaviorStates scratch;
			ASSERT_EQ(ReadInto(scratch, mainProgram, events, bytes, false), "");
			ASSERT_EQ(scratch.size(), 2u);
			EXPECT_EQ(scratch[0].data.size(), 16u);
			// The second state had a 12-byte buffer but top 0; buffer sizes are not saved, so
			// nothing is allocated for it.
			EXPECT_TRUE(scratch[1].data.empty());
		}

		TEST(BehaviorStateTest, ProgramsChunkCountsAreCheckedBeforeAnythingIsSized)
		{
			BehaviorStates one(1);
			one[0].data.assign(12, 0);
			const Bytes bytes = Written(one, 0, {});
			int32_t mainProgram = 0;
			BehaviorEventPrograms events;

			BehaviorStates two(2);
			// The chunk holds one state while two are bound, and the bound list must keep its size
			// after the refusal.
			EXPECT_NE(ReadInto(two, mainProgram, events, bytes, true), "") << "a state count other than the programs'";
			EXPECT_EQ(two.size(), 2u);

			// A state count of 0xFFFFFFFF with nothing after it; sizing the list first would ask
			// for a huge allocation.
			const Bytes hugeStates = {'B', 'T', 'P', 'r', 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
			BehaviorStates scratch;
			EXPECT_EQ(ReadInto(scratch, mainProgram, events, hugeStates, false), "Unexpected end of stream");
			EXPECT_TRUE(scratch.empty());

			Bytes hugeHandlers = bytes;
			// With no handlers pending, the last byte of the chunk is their count 0. It is
			// replaced by the five-byte varint for 0xFFFFFFFF.
			hugeHandlers.back() = 0xFF;
			for (uint8_t b : {0xFF, 0xFF, 0xFF, 0x0F})
				hugeHandlers.push_back(b);
			EXPECT_EQ(ReadInto(one, mainProgram, events, hugeHandlers, true), "Unexpected end of stream");

			// A single state's tag is not accepted where the programs chunk is expected.
			EXPECT_EQ(ReadInto(one, mainProgram, events, {'B', 'T', 'S', 't', 0x00}, true), "Invalid tag");
			Bytes version = bytes;
			version[4] = 0x01;
			EXPECT_EQ(ReadInto(one, mainProgram, events, version, true), "Invalid version");
		}
	
		TEST(BehaviorStateTest, LoadedStacksMustWalkAsTheInterpreterWalksThem)
		{
			// The two frames of RunningState with one byte changed.
			auto with = [](std::size_t at, uint8_t value) {
				BehaviorState state = RunningState();
				state.data[at] = value;
				return Written(state);
			};
			// These states are written with inconsistent fields, which the writer stores as they
			// are; only reading objects.
			BehaviorState moved = RunningState();
			moved.frameStart = 4;
			BehaviorState emptyButOff;
			emptyButOff.frameStart = 8;
			BehaviorState startPastTop = RunningState();
			startPastTop.frameStart = 16;
			BehaviorState sizeOverTop = RunningState();
			sizeOverTop.top = 15;
			// A back link is the distance from a frame down to the one below, held at byte 2 of
			// the frame, so byte 10 for the upper one. There 4 leads to offset 4, inside the
			// bottom frame, and 12 leads to -4; only 8 reaches 0. With top 15 the upper frame,
			// which ends at 16, sticks out.
			const struct
			{
				const char* name;
				Bytes bytes;
			} cases[] = {
				{"kind 85", with(8, 85)},
				{"bottom kind 200", with(0, 200)},
				{"back link short of the bottom frame", with(10, 4)},
				{"back link below offset 0", with(10, 12)},
				{"bottom frame with a back link", with(2, 8)},
				{"frame start inside a frame", Written(moved)},
				{"empty stack with a frame start", Written(emptyButOff)},
				{"frame start at top", Written(startPastTop)},
				{"top frame past top", Written(sizeOverTop)},
			};
			for (const auto& c : cases)
			{
				BehaviorState state;
				state.data.assign(20, 0);
				EXPECT_EQ(ReadInto(state, c.bytes, true), "Invalid behavior stack") << c.name;
			}

			// Bound to its program, the node index must be -1 to the node count.
			BehaviorProgram program;
			// With three nodes, 3 is still valid because it marks a finished program, and -1 one
			// that starts from the root. Only -2 and 4 are refused.
			program.nodes.resize(3);
			for (const int32_t node : {-2, -1, 0, 3, 4})
			{
				BehaviorState state = RunningState();
				state.nodeIndex = node;
				const Bytes bytes = Written(state);
				InputArchive in = ArchiveOf(bytes);
				BehaviorState into;
				into.data.assign(20, 0);
				std::string error;
				try
				{
					ReadBehaviorState(in, into, true, &program);
				}
				catch (const InputArchive::CorruptData& e)
				{
					error = e.what();
				}
				EXPECT_EQ(error, node >= -1 && node <= 3 ? "" : "Invalid behavior node index") << node;
			}
		}

		TEST(BehaviorStateTest, BoundProgramsChunkNamesOnlyItsOwnPrograms)
		{
			BehaviorProgramSet programs;
			programs.programs.resize(2);
			for (BehaviorProgram& program : programs.programs)
				program.nodes.resize(3);
			// Reads with the program set given and returns the error message, or an empty string
			// on success. The caller picks the number of bound states, so it can differ from the
			// number of programs.
			auto read = [&](const Bytes& bytes, std::size_t stateCount) {
				BehaviorStates states(stateCount);
				for (BehaviorState& state : states)
					state.data.assign(20, 0);
				int32_t mainProgram = 0;
				BehaviorEventPrograms events;
				InputArchive in = ArchiveOf(bytes);
				try
				{
					ReadBehaviorPrograms(in, states, mainProgram, events, true, &programs);
				}
				catch (const InputArchive::CorruptData& e)
				{
					return std::string(e.what());
				}
				return std::string();
			};
			const BehaviorStates two = {RunningState(), BehaviorState()};
			// Two programs allow the indices 0 and 1, both for the main program and for each
			// handler; the next three reads each break this once.
			EXPECT_EQ(read(Written(two, 1, {0, 1}), 2), "");
			EXPECT_EQ(read(Written(two, 2, {}), 2), "Invalid behavior program index");
			EXPECT_EQ(read(Written(two, -1, {}), 2), "Invalid behavior program index");
			EXPECT_EQ(read(Written(two, 0, {1, 2}), 2), "Invalid behavior program index");
			// The lists match each other but not the programs.
			const BehaviorStates three = {RunningState(), BehaviorState(), BehaviorState()};
			EXPECT_EQ(read(Written(three, 0, {}), 3), "Behavior state count differs from the program count");
		}
	}
}
