#pragma once

#include "Common/EntitySystem/IEntityComponent.h"
#include "Common/Shared/Data/PropertyMap.h"
#include "Common/Shared/StringPool.h"
#include "Game/Behaviors/BehaviorState.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	class GameWorld;
	class SimulatorCollection;

	// One node of a compiled program. Nodes stand in pre-order: a node, then
	// its first child's subtree, then its second's, and so on.
	struct BehaviorNode
	{
		// Where the node's frame template starts in the program's data, and
		// its length (the kind's frame size).
		int32_t dataOffset = 0;
		int32_t frameSize = 0;
		// The parent's index; node 0 carries the program's node count, which
		// stands for no node.
		int32_t parent = 0;
		std::vector<int32_t> children;
		// Those children that are Event nodes, in document order: dispatch
		// looks only at them.
		std::vector<int32_t> eventChildren;
		// The element's attributes but the inline decorators, for the kinds
		// that read their data when they run rather than when compiled.
		PropertyMap properties;
	};

	// One compiled behaviour program: the frame templates of its nodes, one
	// after the other in pre-order, and the node records. A program without
	// nodes (its root failed to compile) is never run.
	struct BehaviorProgram
	{
		// Program 0 carries the behaviour's name; a handler program the name of
		// the program holding its Event node followed by "Event".
		std::string name;
		std::vector<uint8_t> data;
		std::vector<BehaviorNode> nodes;
	};

	// The programs of one behaviour: program 0 is its main tree, and every
	// handler program that an event node starts follows it. A component bound
	// to the behaviour keeps one state per program, in this order.
	struct BehaviorProgramSet
	{
		std::string name;
		std::vector<BehaviorProgram> programs;
		// The names that frames refer to by a 32-bit index rather than a
		// pointer, so that a saved stack means the same in a later run: read
		// functions add them in compile order, and index 0 is the empty name.
		std::vector<mapped_const_string_ref> names;
	};

	// The index of the name in the set's table, added at its end when it is
	// new; 0 for the empty name.
	int32_t AddBehaviorName(BehaviorProgramSet& programSet, mapped_const_string_ref name);
	// The name of an index; the empty name for 0 and for any index outside
	// the table (a frame from a save made with other trees).
	mapped_const_string_ref BehaviorName(const BehaviorProgramSet& programSet, int32_t index);

	// What a node kind's execute function gets: the behaviour's programs, the
	// component's states, the running program with its state, the update's
	// time step, the world and the simulators (null in tests of the kinds that
	// need neither) and the entity whose behaviour runs.
	struct BehaviorExecuteContext
	{
		const BehaviorProgramSet& programSet;
		BehaviorStates& states;
		const BehaviorProgram& program;
		BehaviorState& state;
		float timeStep = 0.0f;
		GameWorld* world = nullptr;
		SimulatorCollection* simulators = nullptr;
		EntityId entity = 0;
	};

	// The node whose frame is on top of the running state.
	inline const BehaviorNode& CurrentNode(const BehaviorExecuteContext& context)
	{
		return context.program.nodes[static_cast<std::size_t>(context.state.nodeIndex)];
	}

	// Runs program index of the set for one update: restarts it from its root
	// when it is not running, then executes nodes until one returns Running,
	// the stack empties or 256 executions are spent (WARNING "Exceeded max run
	// count when running behavior program "<name>"." and the program goes on
	// from there next time). Returns the last result an execute function gave;
	// Failure for a program without nodes or an index outside the set, which
	// never run. A push beyond the state's buffer is fatal (FatalError).
	BehaviorResult RunBehaviorProgram(const BehaviorProgramSet& programSet, BehaviorStates& states,
		int32_t program, float timeStep, GameWorld* world, SimulatorCollection* simulators, EntityId entity);

	// Offers event bits to the running main program: each bit goes to the
	// innermost frame listening for it, whose first Event child naming it
	// queues its handler program (once: an index already pending is not added
	// again). Bits nobody listens for are dropped. False, with nothing
	// consumed, when the main program is not running.
	bool DispatchBehaviorEvents(const BehaviorProgramSet& programSet, BehaviorStates& states,
		int32_t mainProgram, BehaviorEventPrograms& eventPrograms, uint32_t bits);

	// The OR of the listen masks of the state's frames while it runs its
	// program, 0 otherwise.
	uint32_t ListenedBehaviorEvents(const BehaviorState& state, const BehaviorProgram& program);
}
