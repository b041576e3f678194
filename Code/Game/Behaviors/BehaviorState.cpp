#include "Game/Behaviors/BehaviorState.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

namespace vek
{
	namespace
	{
		// The tag, the version, three 4-byte fields and the last result.
		constexpr uint32_t MinStateBytes = 4 + 1 + 12 + 1;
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

	void ReadBehaviorState(InputArchive& in, BehaviorState& state, bool fixedBuffer)
	{
		in.ExpectTag("BTSt");
		in.ReadVersion(0);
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
	}

	void WriteBehaviorPrograms(OutputArchive& out, const std::vector<BehaviorState>& states, int32_t mainProgram,
		const std::vector<int32_t>& eventPrograms)
	{
		out.WriteTag("BTPr", 0);
		out.WriteVarint(static_cast<uint32_t>(states.size()));
		for (const BehaviorState& state : states)
			WriteBehaviorState(out, state);
		out.WriteRaw4(mainProgram);
		out.WriteVector(eventPrograms);
	}

	void ReadBehaviorPrograms(InputArchive& in, std::vector<BehaviorState>& states, int32_t& mainProgram,
		std::vector<int32_t>& eventPrograms, bool fixedBuffers)
	{
		in.ExpectTag("BTPr");
		in.ReadVersion(0);
		const uint32_t count = in.ReadCount(MinStateBytes);
		if (fixedBuffers)
			in.Check(count == states.size(), "Behavior state count differs from the program count");
		else
			states.resize(count);
		for (BehaviorState& state : states)
			ReadBehaviorState(in, state, fixedBuffers);
		in.ReadRaw4(mainProgram);
		in.ReadVector(eventPrograms);
	}
}
