#pragma once

#include "Game/Behaviors/BehaviorProgram.h"

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vek
{
	class Random;

	// What the tree compiler hands to a kind's read function: the program set
	// being built (its program count is the index the next appended program
	// gets), the program being built, the node's element (empty for an inline
	// decorator), the new node, already at the end of the program's list with
	// its properties, and the element's number of named child elements.
	struct BehaviorReadContext
	{
		BehaviorProgramSet& programSet;
		BehaviorProgram& program;
		pugi::xml_node element;
		BehaviorNode& node;
		int32_t namedChildCount = 0;
	};

	// A read function appends exactly its kind's frame size of bytes to the
	// program's data (header, then its fields from the node's properties) and
	// records the node's data offset and frame size.
	using BehaviorReadFunction = void (*)(BehaviorReadContext& context);
	// An execute function runs the node on top of the state (the protocol of
	// BehaviorResult): to enter a child it sets the node index, pushes it and
	// returns Continue.
	using BehaviorExecuteFunction = BehaviorResult (*)(BehaviorExecuteContext& context);

	inline constexpr int32_t BehaviorNodeKindCount = 85;
	// The child count of kinds that take any number of children (up to 255).
	inline constexpr int32_t AnyBehaviorChildren = -1;

	// The ids of the kinds that the interpreter and the compiler know by id.
	enum BehaviorNodeKindId : int32_t
	{
		BehaviorKindEvent = 0,
		BehaviorKindSequence = 1,
		BehaviorKindSelect = 2,
		BehaviorKindMessage = 3,
		BehaviorKindWait = 4,
		BehaviorKindWaitRandom = 5,
		BehaviorKindSound = 6,
		BehaviorKindSucceed = 7,
		BehaviorKindInvert = 8,
		BehaviorKindRepeat = 9,
		BehaviorKindReset = 10,
		BehaviorKindRandom = 22,
		BehaviorKindCounter = 75,
	};

	struct BehaviorNodeKind
	{
		int32_t id = 0;
		std::string_view name;
		int32_t childCount = 0;
		BehaviorReadFunction read = nullptr;
		BehaviorExecuteFunction execute = nullptr;
	};

	// The generator the kinds draw from: the program-wide one, or before the
	// system has made it (tests, tools), one of the library's own.
	Random& BehaviorRandom();

	// How many times each kind's execute function has run since start-up, by
	// id: what a level's trees really do, for the program's diagnostics.
	// Counted by the interpreter on the simulation thread and only read
	// elsewhere; a count wraps around rather than stop.
	const std::array<uint32_t, BehaviorNodeKindCount>& BehaviorKindRuns();
	void CountBehaviorKindRun(int32_t kind);

	// The frame size of a kind, 8 to 36 bytes; 0 for an id outside 0 to 84.
	// The table is fixed, so it answers before the registry is filled (the
	// save readers check frames with it).
	int32_t BehaviorFrameSize(int32_t kind);

	// Every node kind a behaviour tree may name. RegisterBehaviorNodeKinds
	// fills it once at start-up, before any behaviour definition is read;
	// after that the tree compiler on the loading worker and the interpreter
	// only read it.
	class BehaviorNodeKindRegistry
	{
	public:
		static BehaviorNodeKindRegistry& Instance();

		bool IsFilled() const { return !kinds_.empty(); }
		// The id of an element name; 0 (Event) for a name that no kind bears,
		// which then compiles as an Event node.
		int32_t Lookup(std::string_view name) const;
		// The entry of an id below BehaviorNodeKindCount.
		const BehaviorNodeKind& Get(int32_t id) const { return kinds_[static_cast<std::size_t>(id)]; }
		// The node libraries give their kinds' functions by id, at start-up.
		void SetFunctions(int32_t id, BehaviorReadFunction read, BehaviorExecuteFunction execute);

	private:
		friend void RegisterBehaviorNodeKinds();
		std::vector<BehaviorNodeKind> kinds_;
		std::unordered_map<std::string_view, int32_t> byName_;
	};

	// Fills the registry with the 85 kinds in id order: names, child counts,
	// and the functions of the structural kinds (Event, Sequence, Select,
	// Random) and the decorators (Succeed, Invert, Repeat). Every other kind
	// reads as its header and zeroed fields and executes as Failure until its
	// library sets its functions. A second call does nothing; calls from
	// several threads are safe.
	void RegisterBehaviorNodeKinds();

	// Appends a kind's header and zeroed fields to the program's data and
	// records the node's offset and size; returns the frame's offset. The
	// child count is the context's named-child count for kinds taking any
	// number, the fixed count otherwise (0 for Event, whose child is a
	// program of its own).
	int32_t AppendBehaviorFrame(BehaviorReadContext& context, int32_t kind);

	// Enters the running node's child: the node at that index becomes the top
	// frame. Returns Continue, for execute functions to return in turn.
	BehaviorResult EnterBehaviorChild(BehaviorExecuteContext& context, int32_t childNode);
}
