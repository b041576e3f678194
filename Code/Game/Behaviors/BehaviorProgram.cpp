/*
 * Runs behaviour programs as a stack of byte frames kept in each program's state.
 * RunBehaviorProgram executes the top frame until a node waits, the stack empties or the budget is
 * spent. DispatchBehaviorEvents walks the same stack from the top down to match raised bits with
 * listening frames, and queues the handler programs without running them. The name functions keep
 * a list in which index 0 means no name.
 */
#include "Game/Behaviors/BehaviorProgram.h"

#include "Common/Shared/Log.h"
#include "Game/Behaviors/BehaviorNodeKinds.h"

#include <algorithm>
#include <functional>

namespace vek
{
	namespace
	{
		// Bounds the work of one program in one update: a tree that loops
		// without waiting cannot hold the frame.
		constexpr int32_t RunBudget = 256;

		bool IsRunning(const BehaviorState& state, const BehaviorProgram& program)
		{
			// The cast turns -1 into 4294967295, so one comparison rejects negative indices as
			// well as those past the end.
			return static_cast<uint32_t>(state.nodeIndex) < program.nodes.size();
		}
	}

	BehaviorResult RunBehaviorProgram(const BehaviorProgramSet& programSet, BehaviorStates& states,
		int32_t programIndex, float timeStep, GameWorld* world, SimulatorCollection* simulators, EntityId entity)
	{
		if (programIndex < 0 || static_cast<std::size_t>(programIndex) >= programSet.programs.size()
			|| static_cast<std::size_t>(programIndex) >= states.size())
			return BehaviorResult::Failure;
		const BehaviorProgram& program = programSet.programs[static_cast<std::size_t>(programIndex)];
		if (program.nodes.empty())
			return BehaviorResult::Failure;
		BehaviorState& state = states[static_cast<std::size_t>(programIndex)];
		BehaviorExecuteContext context{programSet, states, program, state, timeStep, world, simulators, entity};

		BehaviorResult result = BehaviorResult::Continue;
		// An index outside the node list means the program has ended or not begun, so it starts at
		// the root with an empty stack.
		if (!IsRunning(state, program))
		{
			state.lastResult = BehaviorResult::Continue;
			state.nodeIndex = 0;
			state.top = 0;
			state.frameStart = 0;
			PushNode(state, program);
		}
		if (state.top == 0)
			return result;

		const BehaviorNodeKindRegistry& registry = BehaviorNodeKindRegistry::Instance();
		const auto nodeCount = static_cast<int32_t>(program.nodes.size());
		int32_t budget = RunBudget;
		do
		{
			const uint8_t kind = TopFrame(state)[0];
			const BehaviorExecuteFunction execute
				= registry.IsFilled() && kind < BehaviorNodeKindCount ? registry.Get(kind).execute : nullptr;
			// Reached when the registry is not filled or the frame's kind byte is 85 or more.
			if (execute == nullptr)
				throw std::bad_function_call();
			CountBehaviorKindRun(kind);
			result = execute(context);
			// The frame stays on top and lastResult stays as it was, so the next update runs the
			// same node again.
			if (result == BehaviorResult::Running)
				return result;
			state.lastResult = result;
			if (result != BehaviorResult::Continue)
			{
				// A finished node gives way to its parent, which reads the result from lastResult
				// on the next pass of the loop.
				PopNode(state);
				if (state.nodeIndex >= 0 && state.nodeIndex < nodeCount)
					state.nodeIndex = program.nodes[static_cast<std::size_t>(state.nodeIndex)].parent;
			}
			--budget;
		} while (state.top > 0 && budget > 0);

		// Frames still on the stack are kept, so the next call goes on from there.
		if (budget == 0)
			VEK_LOG_WARNING("Exceeded max run count when running behavior program \"" << programSet.name << "\".");
		return result;
	}

	// False means the main program is not running or its index is out of range; true does not mean
	// that a handler was found.
	bool DispatchBehaviorEvents(const BehaviorProgramSet& programSet, BehaviorStates& states,
		int32_t mainProgram, BehaviorEventPrograms& eventPrograms, uint32_t bits)
	{
		if (mainProgram < 0 || static_cast<std::size_t>(mainProgram) >= programSet.programs.size()
			|| static_cast<std::size_t>(mainProgram) >= states.size())
			return false;
		const BehaviorProgram& program = programSet.programs[static_cast<std::size_t>(mainProgram)];
		const BehaviorState& state = states[static_cast<std::size_t>(mainProgram)];
		if (!IsRunning(state, program))
			return false;
		if (state.top == 0)
			return true;

		const auto nodeCount = static_cast<int32_t>(program.nodes.size());
		const auto programCount = static_cast<int32_t>(programSet.programs.size());
		uint32_t remaining = bits;
		int32_t frame = state.frameStart;
		for (int32_t depth = 0;; ++depth)
		{
			const uint8_t* bytes = state.data.data() + frame;
			// Only the bits this frame listens for: an Event child that has not
			// run yet hears nothing, even when a sibling before it does.
			const uint32_t heard = ReadFrameField<uint32_t>(bytes, BehaviorFrameListenMask) & remaining;
			if (heard != 0)
			{
				// The top frame belongs to nodeIndex, so a frame that lies depth links down
				// belongs to the node that many parents up.
				int32_t node = state.nodeIndex;
				for (int32_t up = 0; up < depth && node >= 0 && node < nodeCount; ++up)
					node = program.nodes[static_cast<std::size_t>(node)].parent;
				if (node < 0 || node >= nodeCount)
					return true;
				for (const int32_t child : program.nodes[static_cast<std::size_t>(node)].eventChildren)
				{
					// Read from the program's data, because the Event's own frame left the stack
					// when it ran.
					const uint8_t* event
						= program.data.data() + program.nodes[static_cast<std::size_t>(child)].dataOffset;
					const auto eventBits = ReadFrameField<uint32_t>(event, 12);
					const auto handler = ReadFrameField<int32_t>(event, 8);
					// A handler that is not in the set can never run.
					if ((eventBits & heard & remaining) == 0 || handler < 0 || handler >= programCount)
						continue;
					if (std::find(eventPrograms.begin(), eventPrograms.end(), handler) == eventPrograms.end())
						eventPrograms.push_back(handler);
					// The innermost listener takes a bit from those further out: with bits 5, a
					// top frame that handles 4 leaves 1 for its parents.
					remaining &= ~(eventBits & heard);
					if (remaining == 0)
						return true;
				}
			}
			const uint8_t back = bytes[BehaviorFrameBackLink];
			if (back == 0)
				return true;
			frame -= back;
		}
	}

	uint32_t ListenedBehaviorEvents(const BehaviorState& state, const BehaviorProgram& program)
	{
		if (!IsRunning(state, program) || state.top == 0)
			return 0;
		uint32_t mask = 0;
		int32_t frame = state.frameStart;
		while (true)
		{
			const uint8_t* bytes = state.data.data() + frame;
			mask |= ReadFrameField<uint32_t>(bytes, BehaviorFrameListenMask);
			// The bottom frame has back link 0, which ends the walk.
			const uint8_t back = bytes[BehaviorFrameBackLink];
			if (back == 0)
				return mask;
			frame -= back;
		}
	}

	int32_t AddBehaviorName(BehaviorProgramSet& programSet, mapped_const_string_ref name)
	{
		if (name.empty())
			return 0;
		std::vector<mapped_const_string_ref>& names = programSet.names;
		// Fills slot 0 so that real names start at 1; the search below can then skip it. The first
		// name added gets 1, and adding it again gives 1.
		if (names.empty())
			names.emplace_back();
		const auto found = std::find(names.begin() + 1, names.end(), name);
		if (found != names.end())
			return static_cast<int32_t>(found - names.begin());
		names.push_back(name);
		return static_cast<int32_t>(names.size() - 1);
	}

	mapped_const_string_ref BehaviorName(const BehaviorProgramSet& programSet, int32_t index)
	{
		if (index <= 0 || static_cast<std::size_t>(index) >= programSet.names.size())
			return {};
		return programSet.names[static_cast<std::size_t>(index)];
	}
}
