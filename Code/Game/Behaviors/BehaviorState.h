#pragma once

#include "Common/Shared/PooledObject.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vek
{
	class InputArchive;
	class OutputArchive;
	struct BehaviorProgram;
	struct BehaviorProgramSet;

	// What a node's execution tells the interpreter; saved states hold the last
	// one that was not Running.
	enum class BehaviorResult : int32_t
	{
		Failure = 0,
		Success = 1,
		Running = 2,
		Continue = 3,
	};

	inline constexpr int32_t BehaviorResultCount = 4;

	// Behaviour storage from the object pools: entities that come and go (a
	// roost's bats, spreading crystals) bind and drop it while the level
	// plays, and a size seen before then costs the heap nothing. A new size
	// starts with room for a few dozen, a level's worth of one kind.
	template<class T>
	using BehaviorPooledVector = std::vector<T, PoolAllocator<T, 32>>;
	using BehaviorStack = BehaviorPooledVector<uint8_t>;

	// The execution state of one behaviour program: its byte stack, whose size
	// the component binding fixes to the behaviour's stack size, and where on
	// it the program stands. A fresh state is not running (node index -1).
	struct BehaviorState
	{
		BehaviorStack data;
		// Bytes of data in use, and the offset of the top frame.
		int32_t top = 0;
		int32_t frameStart = 0;
		// The node whose frame is on top; -1 or any index not below the node
		// count means the program is not running.
		int32_t nodeIndex = -1;
		BehaviorResult lastResult = BehaviorResult::Continue;
	};

	// A component's states, one per program, and its raised handler programs.
	using BehaviorStates = BehaviorPooledVector<BehaviorState>;
	using BehaviorEventPrograms = BehaviorPooledVector<int32_t>;

	// A frame on the stack: the kind's id (byte 0), its child count (1), the
	// distance back to the previous frame's start (2, 0 for the bottom frame),
	// a spare byte, the listen mask of the Event children that have run since
	// the node was entered (4 to 7), then the kind's own fields. Fields stand
	// at any offset, so they are copied rather than cast, and kept
	// little-endian as the saves hold them.
	inline constexpr int32_t BehaviorFrameHeaderSize = 8;
	inline constexpr int32_t BehaviorFrameChildCount = 1;
	inline constexpr int32_t BehaviorFrameBackLink = 2;
	inline constexpr int32_t BehaviorFrameListenMask = 4;
	static_assert(std::endian::native == std::endian::little, "behaviour frames are stored little-endian");

	template<class T>
	T ReadFrameField(const uint8_t* frame, int32_t offset)
	{
		T value{};
		std::memcpy(&value, frame + offset, sizeof(T));
		return value;
	}

	template<class T>
	void WriteFrameField(uint8_t* frame, int32_t offset, const T& value)
	{
		std::memcpy(frame + offset, &value, sizeof(T));
	}

	// The frame on top of the state's stack.
	inline uint8_t* TopFrame(BehaviorState& state) { return state.data.data() + state.frameStart; }

	// Pushes the template of the program's node that the state's node index
	// names on top of the stack. A push beyond the buffer logs FATAL (the
	// message names the stack size the push needed) and throws FatalError,
	// copying nothing.
	void PushNode(BehaviorState& state, const BehaviorProgram& program);
	// Removes the top frame. The node index stays: the caller moves it.
	void PopNode(BehaviorState& state);

	// The "BTSt" chunk: the tag, version 0, top, frame start and node index as
	// 4 raw bytes each, the last result as a signed varint, then the first top
	// bytes of the stack.
	void WriteBehaviorState(OutputArchive& out, const BehaviorState& state);

	// Reads a "BTSt" chunk into the state. A state whose buffer is fixed
	// (fixedBuffer) keeps its size: a top beyond it throws
	// InputArchive::CorruptData, so that a save made with a larger stack size
	// never writes past the buffer. Otherwise the buffer becomes top bytes long,
	// once the data is known to hold them. Throws InputArchive::CorruptData:
	// "Invalid tag", "Invalid version", "Invalid enum value." for a last result
	// outside 0 to 3, "Unexpected end of stream" (also for a top beyond the
	// bytes left, before anything is copied).
	//
	// The frames the stack holds are checked as the interpreter will walk
	// them: from the frame start, each frame's kind below 85 and inside top,
	// the back links leading down to offset 0 ("Invalid behavior stack"). With
	// the program the state runs, a node index outside -1 to the node count
	// is corrupt too.
	void ReadBehaviorState(InputArchive& in, BehaviorState& state, bool fixedBuffer,
		const BehaviorProgram* program = nullptr);

	// The "BTPr" chunk of a behaviour component: the tag, version 0, the number
	// of states and one "BTSt" each, the main program index (4 raw bytes), then
	// the pending handler programs as a varint count and 4 raw bytes each,
	// first queued first.
	void WriteBehaviorPrograms(OutputArchive& out, const BehaviorStates& states, int32_t mainProgram,
		const BehaviorEventPrograms& eventPrograms);

	// Reads a "BTPr" chunk. With fixedBuffers (a component bound to its
	// behaviour, one state per program) the stored state count must be the
	// number of states held, else InputArchive::CorruptData; otherwise the list
	// takes the stored number of fresh states first. The counts are checked
	// against the bytes left before anything is sized ("Unexpected end of
	// stream"); every error of ReadBehaviorState passes on. With the programs
	// the states run (one each), the main and handler program indices must
	// name one of them.
	void ReadBehaviorPrograms(InputArchive& in, BehaviorStates& states, int32_t& mainProgram,
		BehaviorEventPrograms& eventPrograms, bool fixedBuffers, const BehaviorProgramSet* programs = nullptr);
}
