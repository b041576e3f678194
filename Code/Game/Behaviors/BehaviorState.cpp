/*
 * Moves node frames on and off a behaviour program's byte stack, and saves and loads that stack
 * with its position. PushNode links each new frame to the one below by a distance, and PopNode
 * undoes the push from that distance and the frame's own size, so the two must stay mirrors.
 * Loading fills the state piece by piece and checks the frames last, so a state is fit to run only
 * once its read has returned.
 */
#include "Game/Behaviors/BehaviorState.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Behaviors/BehaviorNodeKinds.h"
#include "Game/Behaviors/BehaviorProgram.h"

namespace vek
{
	namespace
	{
		// The tag, the version, three 4-byte fields and the last result.
		constexpr uint32_t MinStateBytes = 4 + 1 + 12 + 1;

		// Whether the frames of a loaded stack can be walked as the
		// interpreter walks them: from the frame start down to offset 0 by the
		// back links, every frame a known kind lying wholly below top. An empty
		// stack has its frame start at 0.
		bool FramesChain(const BehaviorStack& data, int32_t top, int32_t frameStart)
		{
			if (top == 0)
				return frameStart == 0;
			int32_t frame = frameStart;
			while (true)
			{
				if (frame < 0 || frame >= top)
					return false;
				// The kind's id alone gives the length, and a size of 0 marks an unknown kind.
				const int32_t size = BehaviorFrameSize(data[static_cast<std::size_t>(frame)]);
				if (size == 0 || static_cast<int64_t>(frame) + size > top)
					return false;
				// Read after the size test, when the frame is known to lie wholly below top.
				const uint8_t back = data[static_cast<std::size_t>(frame) + BehaviorFrameBackLink];
				// Every other step moves down by at least 1, so the walk ends. With frames at 0,
				// 16 and 40 it starts at 40, goes back 24 to 16, then 16 to 0, where the link must
				// be 0.
				if (back == 0)
					return frame == 0;
				frame -= back;
			}
		}

		bool IsProgramIndex(int32_t index, const BehaviorProgramSet& programs)
		{
			return index >= 0 && static_cast<std::size_t>(index) < programs.programs.size();
		}
	}

	void PushNode(BehaviorState& state, const BehaviorProgram& program)
	{
		const BehaviorNode& node = program.nodes[static_cast<std::size_t>(state.nodeIndex)];
		const int32_t oldTop = state.top;
		// With top at 40, a 24-byte frame and a 60-byte buffer this is 64, the stack size the
		// message asks for.
		const int64_t newTop = static_cast<int64_t>(oldTop) + node.frameSize;
		if (newTop > static_cast<int64_t>(state.data.size()))
			VEK_LOG_FATAL("Stack overflow in behavior tree \"" << program.name << "\". In behaviors.xml, set <Behavior Name=\""
							<< program.name << "\" StackSize=\"" << newTop << "\"> (or a bit higher).");
		uint8_t* frame = state.data.data() + oldTop;
		std::memcpy(frame, program.data.data() + node.dataOffset, static_cast<std::size_t>(node.frameSize));
		// Overwrites the template's byte with the length of the frame below. It is one byte wide,
		// so a frame that others are pushed onto can be at most 255 bytes long. On an empty stack
		// both offsets are 0, which gives the 0 that marks the bottom frame.
		frame[BehaviorFrameBackLink] = static_cast<uint8_t>(oldTop - state.frameStart);
		state.top = static_cast<int32_t>(newTop);
		state.frameStart = oldTop;
	}

	void PopNode(BehaviorState& state)
	{
		const uint8_t* frame = TopFrame(state);
		// The popped bytes stay in the buffer, so the frame can still be read for its back link.
		// Popping the bottom frame leaves both offsets at 0, the form FramesChain expects of an
		// empty stack.
		state.top -= BehaviorFrameSize(frame[0]);
		state.frameStart -= frame[BehaviorFrameBackLink];
	}

	void WriteBehaviorState(OutputArchive& out, const BehaviorState& state)
	{
		out.WriteTag("BTSt", 0);
		out.WriteRaw4(state.top);
		out.WriteRaw4(state.frameStart);
		out.WriteRaw4(state.nodeIndex);
		out.WriteSignedVarint(static_cast<int32_t>(state.lastResult));
		out.WriteBytes(state.data.data(), static_cast<uint32_t>(state.top));
	}

	void ReadBehaviorState(InputArchive& in, BehaviorState& state, bool fixedBuffer, const BehaviorProgram* program)
	{
		in.ExpectTag("BTSt");
		in.ReadVersion(0);
		// Kept in a local until the bytes have been read, so that state.top does not run ahead of
		// the buffer.
		int32_t top = 0;
		in.ReadRaw4(top);
		in.ReadRaw4(state.frameStart);
		in.ReadRaw4(state.nodeIndex);
		in.ReadEnum(state.lastResult, BehaviorResultCount);
		// Taken unsigned, a negative top is too large for any buffer.
		const auto bytes = static_cast<uint32_t>(top);
		if (fixedBuffer)
			in.Check(bytes <= state.data.size(), "Behavior stack larger than its buffer");
		else
		{
			in.CheckCount(bytes, 1);
			state.data.resize(bytes);
		}
		in.ReadBytes(bytes, state.data.data());
		state.top = top;
		in.Check(FramesChain(state.data, top, state.frameStart), "Invalid behavior stack");
		// The node count itself passes, since like -1 it means not running.
		if (program != nullptr)
			in.Check(state.nodeIndex >= -1 && static_cast<int64_t>(state.nodeIndex) <= static_cast<int64_t>(program->nodes.size()),
				"Invalid behavior node index");
	}

	void WriteBehaviorPrograms(OutputArchive& out, const BehaviorStates& states, int32_t mainProgram,
		const BehaviorEventPrograms& eventPrograms)
	{
		out.WriteTag("BTPr", 0);
		out.WriteVarint(static_cast<uint32_t>(states.size()));
		for (const BehaviorState& state : states)
			WriteBehaviorState(out, state);
		out.WriteRaw4(mainProgram);
		out.WriteVector(eventPrograms);
	}

	void ReadBehaviorPrograms(InputArchive& in, BehaviorStates& states, int32_t& mainProgram,
		BehaviorEventPrograms& eventPrograms, bool fixedBuffers, const BehaviorProgramSet* programs)
	{
		in.ExpectTag("BTPr");
		in.ReadVersion(0);
		const uint32_t count = in.ReadCount(MinStateBytes);
		if (fixedBuffers)
			in.Check(count == states.size(), "Behavior state count differs from the program count");
		else
			states.resize(count);
		// Must come before the loop, which picks each state's program by the state's index.
		if (programs != nullptr)
			in.Check(count == programs->programs.size(), "Behavior state count differs from the program count");
		for (std::size_t i = 0; i < states.size(); ++i)
			ReadBehaviorState(in, states[i], fixedBuffers, programs ? &programs->programs[i] : nullptr);
		in.ReadRaw4(mainProgram);
		in.ReadVector(eventPrograms);
		if (programs == nullptr)
			return;
		// 0, the component's default, also stands for a behaviour without
		// programs, which never runs.
		in.Check(mainProgram == 0 || IsProgramIndex(mainProgram, *programs), "Invalid behavior program index");
		for (const int32_t handler : eventPrograms)
			in.Check(IsProgramIndex(handler, *programs), "Invalid behavior program index");
	}
}
