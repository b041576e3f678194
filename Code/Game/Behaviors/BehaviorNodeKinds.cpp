/*
 * Holds the fixed table of node kinds and the code that compiles and runs the structural nodes and
 * decorators. A read function appends a frame to the program's data; at run time the execute
 * function works on the state's top frame, where its counters live. A parent enters a child by
 * pushing it and returning Continue, so a fresh node finds Continue as the last result. When the
 * child ends, the parent runs again and finds the child's Success or Failure there.
 */
#include "Game/Behaviors/BehaviorNodeKinds.h"

#include "Common/Shared/Data/Xml.h"
#include "Common/Shared/Random.h"
#include "Game/Behaviors/BehaviorEvent.h"

#include <array>
#include <mutex>
#include <utility>

namespace vek
{
	namespace
	{
		// A frame's first 8 bytes are its header, so size 8 means no fields and Repeat's 16 leaves
		// 8 bytes for them. The save readers check frames against these sizes, so a change here
		// changes what they accept.
		struct KindRow
		{
			const char* name;
			int32_t childCount;
			int32_t frameSize;
		};

		// By id: the element name, the child count and the frame size.
		constexpr KindRow Kinds[BehaviorNodeKindCount] = {
			{"Event", 1, 16}, {"Sequence", AnyBehaviorChildren, 12}, {"Select", AnyBehaviorChildren, 12},
			{"Message", 0, 8}, {"Wait", 0, 16}, {"WaitRandom", 0, 20}, {"Sound", 0, 16}, {"Succeed", 1, 8},
			{"Invert", 1, 8}, {"Repeat", 1, 16}, {"Reset", 0, 8}, {"Walk", 0, 16}, {"SetDirection", 0, 20},
			{"Fly", 0, 16}, {"FlyBallistic", 0, 16}, {"Teleport", 0, 12}, {"SetGravityMultiplier", 0, 12},
			{"SetPushDirection", 0, 16}, {"Shake", 0, 20}, {"Animate", 0, 24}, {"Kill", 0, 8}, {"Spawn", 0, 24},
			{"Random", AnyBehaviorChildren, 8}, {"Attack", 0, 28}, {"StartAttack", 0, 24},
			{"InterruptAttack", 0, 8}, {"InRange", 0, 16}, {"HasTarget", 0, 12}, {"FindTarget", 0, 16},
			{"ScanTarget", 0, 36}, {"ClearTarget", 0, 12}, {"IsReady", 0, 24}, {"WasPoked", 0, 12},
			{"WasFallByPlayer", 0, 8}, {"SetTimer", 0, 12}, {"CheckTimer", 0, 8}, {"LastDamageElement", 0, 12},
			{"TilesTowardTarget", 0, 8}, {"TargetDirection", 0, 20}, {"CollideAtPosition", 0, 16}, {"Jump", 0, 24},
			{"Solid", 0, 12}, {"CannotGetCloser", 0, 20}, {"Interact", 0, 12}, {"AlarmActive", 0, 8},
			{"TriggerAlarm", 0, 12}, {"SetGhostSpeed", 0, 16}, {"SetGhostRoamRange", 0, 12},
			{"IsGhostInRoamRange", 0, 8}, {"HasGhostDirectionBias", 0, 8}, {"SetGhostDirectionBias", 0, 16},
			{"SetGhostMoveTarget", 0, 16}, {"HasGhostMoveTarget", 0, 8}, {"GhostMoveTargetTimer", 0, 16},
			{"HasGhostPossessTarget", 0, 8}, {"HasGhostPossessTimer", 0, 8}, {"IsGhostAlarmHidden", 0, 8},
			{"Possess", 0, 12}, {"ResetGhost", 0, 12}, {"ResetPossessedRoamArea", 0, 8}, {"DetachGhost", 0, 8},
			{"KillGhost", 0, 8}, {"TeleportGhost", 0, 8}, {"LimitJumpToTarget", 0, 12}, {"Invisible", 0, 12},
			{"TestTargetDistance", 0, 12}, {"ForceUpdate", 0, 12}, {"Drop", 0, 16}, {"Run", 0, 16},
			{"Armor", 0, 24}, {"CanBeHooked", 0, 12}, {"Turret", 0, 12}, {"Still", 0, 8},
			{"ExpireProjectile", 0, 8}, {"Noise", 0, 12}, {"Counter", 0, 16}, {"SetCollideWith", 0, 12},
			{"SetIgnoreCollision", 0, 12}, {"Attached", 0, 8}, {"SetCameraFocus", 0, 12}, {"Catchup", 0, 24},
			{"OnGround", 0, 8}, {"SetKnockback", 0, 24}, {"Spread", 0, 20}, {"ResetEnemyKillCounter", 0, 8},
		};

		uint8_t* Frame(BehaviorExecuteContext& context) { return TopFrame(context.state); }

		// The kinds with the header alone differ only in their id.
		template<int32_t Kind>
		void ReadHeaderOnly(BehaviorReadContext& context)
		{
			AppendBehaviorFrame(context, Kind);
		}

		// A kind whose library has not given its functions yet: its frame is
		// the header and zeroed fields, and it fails when run.
		template<std::size_t... Ids>
		constexpr std::array<BehaviorReadFunction, sizeof...(Ids)> MakePlaceholderReads(std::index_sequence<Ids...>)
		{
			// A read function receives no id, so each slot points to an instantiation with its own
			// id built in.
			return {&ReadHeaderOnly<static_cast<int32_t>(Ids)>...};
		}
		constexpr auto PlaceholderReads = MakePlaceholderReads(std::make_index_sequence<BehaviorNodeKindCount>());

		BehaviorResult ExecutePlaceholder(BehaviorExecuteContext&) { return BehaviorResult::Failure; }

		void ReadEvent(BehaviorReadContext& context)
		{
			const std::string name = Xml::GetRequiredAttributeText(context.element, "Name");
			// An unknown name gives 0: the frame is still written, but no raised bit can match it.
			const uint32_t bits = ParseBehaviorEvent(name);
			const int32_t offset = AppendBehaviorFrame(context, BehaviorKindEvent);
			// Appending may move the data to new storage, so the pointer is taken only afterwards.
			uint8_t* frame = context.program.data.data() + offset;
			// The handler is the next program to be appended: with 3 programs in the set, 3 is
			// stored. DispatchBehaviorEvents later queues this index.
			WriteFrameField(frame, 8, static_cast<int32_t>(context.programSet.programs.size()));
			WriteFrameField(frame, 12, bits);
		}

		void ReadRepeat(BehaviorReadContext& context)
		{
			const PropertyMap& properties = context.node.properties;
			const Variant* count = properties.Find("Count");
			// A missing Count gives 0, which repeats without end. Only the low 16 bits are kept,
			// so 65537 would run as 1.
			const auto repeats = static_cast<uint16_t>(count ? count->ToInt() : 0);
			const bool stopOnFailure = properties.GetBool("StopOnFailure", false);
			const int32_t offset = AppendBehaviorFrame(context, BehaviorKindRepeat);
			uint8_t* frame = context.program.data.data() + offset;
			// Bytes 10 and 11 stay zero from the append; ExecuteRepeat counts its passes there.
			WriteFrameField(frame, 8, repeats);
			WriteFrameField(frame, 12, static_cast<uint8_t>(stopOnFailure ? 1 : 0));
		}

		// The Event node has run: its parent listens for its bits from now on,
		// and runs again as if the Event had not been there.
		BehaviorResult ExecuteEvent(BehaviorExecuteContext& context)
		{
			BehaviorState& state = context.state;
			const uint8_t* frame = Frame(context);
			const int32_t previous = state.frameStart - frame[BehaviorFrameBackLink];
			if (previous >= 0)
			{
				uint8_t* parent = state.data.data() + previous;
				// The bits join those of earlier Event children: a mask of 4 and an Event of 512
				// make 516.
				const uint32_t mask = ReadFrameField<uint32_t>(parent, BehaviorFrameListenMask)
					| ReadFrameField<uint32_t>(frame, 12);
				WriteFrameField(parent, BehaviorFrameListenMask, mask);
			}
			const int32_t parentNode = CurrentNode(context).parent;
			// The interpreter does not pop on Continue, so this node removes its own frame and
			// moves the index back. A Sequence or Select above then sees Continue and goes to its
			// next child.
			PopNode(state);
			state.nodeIndex = parentNode;
			return BehaviorResult::Continue;
		}

		// The next child of a Sequence or Select, or -1 when all have run. A
		// node left out of a malformed program still counts in its parent's
		// header, so the node's own list bounds it too.
		int32_t NextChild(BehaviorExecuteContext& context)
		{
			uint8_t* frame = Frame(context);
			const auto next = ReadFrameField<int32_t>(frame, 8);
			const BehaviorNode& node = CurrentNode(context);
			if (next < 0 || next >= frame[BehaviorFrameChildCount]
				|| static_cast<std::size_t>(next) >= node.children.size())
				return -1;
			// The position moves on before the child runs, so the parent's next run takes the
			// child after it.
			WriteFrameField(frame, 8, next + 1);
			return node.children[static_cast<std::size_t>(next)];
		}

		// Runs on entry and again after each child. With two children that succeed it runs three
		// times: it enters the first, enters the second, then finds none left and succeeds. An
		// empty Sequence succeeds at once.
		BehaviorResult ExecuteSequence(BehaviorExecuteContext& context)
		{
			if (context.state.lastResult == BehaviorResult::Failure)
				return BehaviorResult::Failure;
			const int32_t child = NextChild(context);
			return child < 0 ? BehaviorResult::Success : EnterBehaviorChild(context, child);
		}

		// The mirror of ExecuteSequence: a Failure moves on to the next child, and having no child
		// left is itself a Failure.
		BehaviorResult ExecuteSelect(BehaviorExecuteContext& context)
		{
			if (context.state.lastResult == BehaviorResult::Success)
				return BehaviorResult::Success;
			const int32_t child = NextChild(context);
			return child < 0 ? BehaviorResult::Failure : EnterBehaviorChild(context, child);
		}

		BehaviorResult ExecuteRandom(BehaviorExecuteContext& context)
		{
			// Continue means no child has finished yet, so one is drawn below; another value is
			// the drawn child's result and becomes this node's own.
			if (context.state.lastResult != BehaviorResult::Continue)
				return context.state.lastResult;
			const BehaviorNode& node = CurrentNode(context);
			const uint8_t count = Frame(context)[BehaviorFrameChildCount];
			if (count == 0 || node.children.empty())
				return BehaviorResult::Success;
			const uint64_t r = BehaviorRandom().Next();
			// Scales a 32-bit draw to 0 up to count - 1; the 64-bit type holds the product. With 3
			// children a draw of 2147483648 gives 6442450944, and the shift leaves 1.
			auto pick = static_cast<std::size_t>((r * count) >> 32);
			if (pick >= node.children.size())
				pick = node.children.size() - 1;
			return EnterBehaviorChild(context, node.children[pick]);
		}

		// A decorator's one child is the next node in pre-order.
		BehaviorResult EnterOnlyChild(BehaviorExecuteContext& context)
		{
			// A decorator whose child was left out of a malformed program has none.
			const int32_t child = context.state.nodeIndex + 1;
			// In a program of 5 nodes a decorator at index 4 would look for node 5 and fails
			// instead.
			if (static_cast<std::size_t>(child) >= context.program.nodes.size())
				return BehaviorResult::Failure;
			return EnterBehaviorChild(context, child);
		}

		BehaviorResult ExecuteSucceed(BehaviorExecuteContext& context)
		{
			if (context.state.lastResult != BehaviorResult::Continue)
				return BehaviorResult::Success;
			return EnterOnlyChild(context);
		}

		BehaviorResult ExecuteInvert(BehaviorExecuteContext& context)
		{
			// Running never arrives here, as the interpreter returns before storing it. A missing
			// child's Failure comes straight from EnterOnlyChild and is not inverted.
			const BehaviorResult last = context.state.lastResult;
			if (last != BehaviorResult::Continue)
				return last == BehaviorResult::Failure ? BehaviorResult::Success : BehaviorResult::Failure;
			return EnterOnlyChild(context);
		}

		// With Count 3 the counter reads 1, 2 and 3 as the child is entered, and 4 on the run that
		// ends in Success. StopOnFailure is tested first, so a failing last pass gives Failure.
		BehaviorResult ExecuteRepeat(BehaviorExecuteContext& context)
		{
			uint8_t* frame = Frame(context);
			const auto count = ReadFrameField<uint16_t>(frame, 8);
			const bool stopOnFailure = frame[12] != 0;
			if (context.state.lastResult == BehaviorResult::Failure && stopOnFailure)
				return BehaviorResult::Failure;
			const auto passes = static_cast<uint16_t>(ReadFrameField<uint16_t>(frame, 10) + 1);
			WriteFrameField(frame, 10, passes);
			if (count != 0 && passes > count)
				return BehaviorResult::Success;
			return EnterOnlyChild(context);
		}
	}

	Random& BehaviorRandom()
	{
		static Random fallback;
		// Asked for on each call, so draws move to the global generator as soon as it exists.
		Random* global = GetGlobalRandom();
		return global ? *global : fallback;
	}

	int32_t BehaviorFrameSize(int32_t kind)
	{
		if (kind < 0 || kind >= BehaviorNodeKindCount)
			return 0;
		return Kinds[kind].frameSize;
	}

	namespace
	{
		std::array<uint32_t, BehaviorNodeKindCount>& KindRuns()
		{
			static std::array<uint32_t, BehaviorNodeKindCount> runs{};
			return runs;
		}
	}

	const std::array<uint32_t, BehaviorNodeKindCount>& BehaviorKindRuns()
	{
		return KindRuns();
	}

	// The increment is not synchronised, so one thread must do all the counting.
	void CountBehaviorKindRun(int32_t kind)
	{
		if (kind >= 0 && kind < BehaviorNodeKindCount)
			++KindRuns()[static_cast<std::size_t>(kind)];
	}

	BehaviorNodeKindRegistry& BehaviorNodeKindRegistry::Instance()
	{
		static BehaviorNodeKindRegistry registry;
		return registry;
	}

	int32_t BehaviorNodeKindRegistry::Lookup(std::string_view name) const
	{
		// Before the registry is filled every name gives 0 too, so a tree compiled too early would
		// hold only Event nodes.
		const auto found = byName_.find(name);
		return found == byName_.end() ? BehaviorKindEvent : found->second;
	}

	void BehaviorNodeKindRegistry::SetFunctions(int32_t id, BehaviorReadFunction read, BehaviorExecuteFunction execute)
	{
		// An id without an entry throws std::out_of_range, as does any id before the registry is
		// filled; a negative one converts to a huge index and throws as well.
		BehaviorNodeKind& kind = kinds_.at(static_cast<std::size_t>(id));
		kind.read = read;
		kind.execute = execute;
	}

	void RegisterBehaviorNodeKinds()
	{
		static std::once_flag once;
		// Running once also keeps a later call from adding the entries again.
		std::call_once(once, [] {
			BehaviorNodeKindRegistry& registry = BehaviorNodeKindRegistry::Instance();
			registry.kinds_.reserve(BehaviorNodeKindCount);
			for (int32_t id = 0; id < BehaviorNodeKindCount; ++id)
			{
				const KindRow& row = Kinds[id];
				// Get indexes by id, so the entries must go in in id order.
				registry.kinds_.push_back({id, row.name, row.childCount, PlaceholderReads[static_cast<std::size_t>(id)], &ExecutePlaceholder});
				// The keys are views of the table's string literals, which live as long as the
				// program.
				registry.byName_.emplace(row.name, id);
			}
			registry.SetFunctions(BehaviorKindEvent, &ReadEvent, &ExecuteEvent);
			registry.SetFunctions(BehaviorKindSequence, &ReadHeaderOnly<BehaviorKindSequence>, &ExecuteSequence);
			registry.SetFunctions(BehaviorKindSelect, &ReadHeaderOnly<BehaviorKindSelect>, &ExecuteSelect);
			registry.SetFunctions(BehaviorKindRandom, &ReadHeaderOnly<BehaviorKindRandom>, &ExecuteRandom);
			registry.SetFunctions(BehaviorKindSucceed, &ReadHeaderOnly<BehaviorKindSucceed>, &ExecuteSucceed);
			registry.SetFunctions(BehaviorKindInvert, &ReadHeaderOnly<BehaviorKindInvert>, &ExecuteInvert);
			registry.SetFunctions(BehaviorKindRepeat, &ReadRepeat, &ExecuteRepeat);
		});
	}

	int32_t AppendBehaviorFrame(BehaviorReadContext& context, int32_t kind)
	{
		std::vector<uint8_t>& data = context.program.data;
		const auto offset = static_cast<int32_t>(data.size());
		const KindRow& row = Kinds[kind];
		const int32_t children = row.childCount == AnyBehaviorChildren ? context.namedChildCount
			: kind == BehaviorKindEvent                                 ? 0
																		: row.childCount;
		// The zero fill gives counters such as a Sequence's position their start value. A 16-byte
		// frame appended to 28 bytes of data gets offset 28 and leaves 44.
		data.resize(data.size() + static_cast<std::size_t>(row.frameSize), 0);
		data[static_cast<std::size_t>(offset)] = static_cast<uint8_t>(kind);
		data[static_cast<std::size_t>(offset) + BehaviorFrameChildCount] = static_cast<uint8_t>(children);
		context.node.dataOffset = offset;
		context.node.frameSize = row.frameSize;
		return offset;
	}

	BehaviorResult EnterBehaviorChild(BehaviorExecuteContext& context, int32_t childNode)
	{
		// The index must be set before the push, since PushNode is given no index and takes the
		// node from the state.
		context.state.nodeIndex = childNode;
		PushNode(context.state, context.program);
		return BehaviorResult::Continue;
	}
}
