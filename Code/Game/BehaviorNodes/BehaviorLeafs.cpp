/*
 * Implements the general leaves of a behavior tree: logging, waiting, playing a sound, asking for
 * a reset and counting. Read functions store a node's numbers in a program frame, and execute
 * functions read them from the top frame of the running state. Waits also keep their remaining
 * time in that frame between updates, whereas the counter and the reset request live in the
 * entity's BehaviorComponent. Message text and sound cue are looked up in the node's properties at
 * run time.
 */
#include "Game/BehaviorNodes/BehaviorLeafs.h"

#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/Random.h"
#include "Common/Shared/StringPool.h"
#include "Game/Behaviors/BehaviorNodeKinds.h"
#include "Game/Core/GameWorld.h"
#include "Game/Entities/BehaviorComponent.h"

#include <string>

namespace vek
{
	namespace
	{
		// Stored as an int32_t at offset 8 of a counter frame. The first two modes compare and may
		// fail; the other two change the counter and succeed.
		enum CounterMode : int32_t
		{
			TestEqual = 0,
			TestGreaterOrEqual = 1,
			Set = 2,
			Add = 3,
		};

		uint8_t* Frame(BehaviorExecuteContext& context) { return TopFrame(context.state); }

		// The end of a wait's update: the time left stays in the frame while
		// it is above 0; at 0 or below the wait is over and its frame reads
		// "not started" again.
		BehaviorResult KeepTimeLeft(uint8_t* frame, int32_t offset, float left)
		{
			if (left > 0.0f)
			{
				WriteFrameField(frame, offset, left);
				return BehaviorResult::Running;
			}
			WriteFrameField(frame, offset, 0.0f);
			return BehaviorResult::Success;
		}

		// The pointer goes into the program's data, so fields must be written before another
		// append can move that storage.
		uint8_t* NewFrame(BehaviorReadContext& context, int32_t kind)
		{
			const int32_t offset = AppendBehaviorFrame(context, kind);
			return context.program.data.data() + offset;
		}

		// The default applies when the property is absent; a present value of another type goes
		// through Variant's own conversion.
		int32_t PropertyInt(const PropertyMap& properties, const char* name, int32_t defaultValue)
		{
			const Variant* value = properties.Find(name);
			return value ? value->ToInt() : defaultValue;
		}

		// Null without a world or without the component. Both callers then return Success, so a
		// tree is not held up by it.
		BehaviorComponent* FindBehavior(BehaviorExecuteContext& context)
		{
			if (context.world == nullptr)
				return nullptr;
			return context.world->levelState.entitySystem.GetComponent<BehaviorComponent>(context.entity);
		}

		void ReadMessage(BehaviorReadContext& context) { AppendBehaviorFrame(context, BehaviorKindMessage); }

		BehaviorResult ExecuteMessage(BehaviorExecuteContext& context)
		{
			VEK_LOG_INFO(CurrentNode(context).properties.GetString("Text"));
			return BehaviorResult::Success;
		}

		// Offset 8 gets the full length. Offset 12 is left at its zeroed start, which ExecuteWait
		// reads as "not started".
		void ReadWait(BehaviorReadContext& context)
		{
			const float time = context.node.properties.GetFloat("Time", 0.0f);
			WriteFrameField(NewFrame(context, BehaviorKindWait), 8, time);
		}

		BehaviorResult ExecuteWait(BehaviorExecuteContext& context)
		{
			uint8_t* frame = Frame(context);
			const auto time = ReadFrameField<float>(frame, 8);
			// A "Time" of 0 or a missing one never finishes: the node reports Running on every
			// update.
			if (time == 0.0f)
				return BehaviorResult::Running;
			// The first update loads the full time, later ones continue from what KeepTimeLeft
			// stored. A wait of 0.5 with steps of 0.2 leaves 0.3, then 0.1, then ends in the third
			// update.
			auto left = ReadFrameField<float>(frame, 12);
			if (left == 0.0f)
				left = time;
			// A step as long as the wait ends it only in the next update.
			left -= context.timeStep >= time ? time - 0.00001f : context.timeStep;
			return KeepTimeLeft(frame, 12, left);
		}

		// Bounds go to 8 and 12. The time left is at 16, not at 12 as in a plain wait, and starts
		// at 0.
		void ReadWaitRandom(BehaviorReadContext& context)
		{
			const PropertyMap& properties = context.node.properties;
			const float minimum = properties.GetFloat("Min", 0.0f);
			const float maximum = properties.GetFloat("Max", 0.0f);
			uint8_t* frame = NewFrame(context, BehaviorKindWaitRandom);
			WriteFrameField(frame, 8, minimum);
			WriteFrameField(frame, 12, maximum);
		}

		BehaviorResult ExecuteWaitRandom(BehaviorExecuteContext& context)
		{
			uint8_t* frame = Frame(context);
			const auto minimum = ReadFrameField<float>(frame, 8);
			const auto maximum = ReadFrameField<float>(frame, 12);
			// Only the upper bound is checked, so a "Max" of 0 waits without end whatever "Min"
			// says.
			if (maximum == 0.0f)
				return BehaviorResult::Running;
			auto left = ReadFrameField<float>(frame, 16);
			// A new length is drawn at the start of each run, because a finished wait puts 0 back.
			// Dividing by 2 to the power of 32 scales the random number to a fraction: 2147483648
			// gives 0.5, so bounds of 1 and 3 give 2.
			if (left == 0.0f)
				left = minimum + (maximum - minimum) * static_cast<float>(BehaviorRandom().Next() / 4294967296.0);
			// The whole step is taken off, so a draw no longer than the step ends in the very
			// first update.
			return KeepTimeLeft(frame, 16, left - context.timeStep);
		}

		void ReadSound(BehaviorReadContext& context)
		{
			const PropertyMap& properties = context.node.properties;
			// Volume and pitch default to 1 rather than 0, so a node that names just a cue is
			// queued with a volume of 1.
			const float volume = properties.GetFloat("Volume", 1.0f);
			const float pitch = properties.GetFloat("Pitch", 1.0f);
			uint8_t* frame = NewFrame(context, BehaviorKindSound);
			WriteFrameField(frame, 8, volume);
			WriteFrameField(frame, 12, pitch);
		}

		// Queues a request at the centre of the entity's bounds and does not wait for playback. A
		// missing world, entity or cue queues nothing but still succeeds, so a sequence carries
		// on.
		BehaviorResult ExecuteSound(BehaviorExecuteContext& context)
		{
			if (context.world == nullptr)
				return BehaviorResult::Success;
			LevelState& level = context.world->levelState;
			const Entity* entity = level.entitySystem.GetComponent<Entity>(context.entity);
			if (entity == nullptr)
				return BehaviorResult::Success;
			const mapped_const_string_ref cue
				= CurrentNode(context).properties.GetInternedString("Cue", mapped_const_string_ref());
			if (cue.empty())
				return BehaviorResult::Success;
			const uint8_t* frame = Frame(context);
			LevelState::AudioRequest request;
			request.cue = cue;
			request.position = {entity->position.x + entity->bounds.x + entity->bounds.width * 0.5f,
				entity->position.y + entity->bounds.y + entity->bounds.height * 0.5f};
			request.volume = ReadFrameField<float>(frame, 8);
			request.pitch = ReadFrameField<float>(frame, 12);
			request.positional = 1;
			request.voice = 0;
			level.QueueAudioRequest(request);
			return BehaviorResult::Success;
		}

		void ReadReset(BehaviorReadContext& context) { AppendBehaviorFrame(context, BehaviorKindReset); }

		// Just raises a flag on the component; the tree is not reset inside this call.
		BehaviorResult ExecuteReset(BehaviorExecuteContext& context)
		{
			if (BehaviorComponent* behavior = FindBehavior(context))
				behavior->resetRequested = true;
			return BehaviorResult::Success;
		}

		void ReadCounter(BehaviorReadContext& context)
		{
			const PropertyMap& properties = context.node.properties;
			const std::string mode = properties.GetString("Mode");
			// Test for equality is the fallback: an unknown or missing mode logs a warning and
			// then compares with "Value".
			int32_t modeValue = TestEqual;
			if (mode == "test_equal")
				modeValue = TestEqual;
			else if (mode == "test_greater_or_equal")
				modeValue = TestGreaterOrEqual;
			else if (mode == "set")
				modeValue = Set;
			else if (mode == "add")
				modeValue = Add;
			else
				VEK_LOG_WARNING("No mode (or incorrect one) set for Counter node.");
			const int32_t value = PropertyInt(properties, "Value", 0);
			uint8_t* frame = NewFrame(context, BehaviorKindCounter);
			WriteFrameField(frame, 8, modeValue);
			WriteFrameField(frame, 12, value);
		}

		BehaviorResult ExecuteCounter(BehaviorExecuteContext& context)
		{
			BehaviorComponent* behavior = FindBehavior(context);
			if (behavior == nullptr)
				return BehaviorResult::Success;
			const uint8_t* frame = Frame(context);
			const auto value = ReadFrameField<int32_t>(frame, 12);
			// The counter belongs to the component, not to the node, so all counter nodes run for
			// one entity share it.
			int32_t& counter = behavior->nodeCounter;
			switch (ReadFrameField<int32_t>(frame, 8))
			{
			case TestEqual:
				return counter == value ? BehaviorResult::Success : BehaviorResult::Failure;
			case TestGreaterOrEqual:
				return counter >= value ? BehaviorResult::Success : BehaviorResult::Failure;
			case Set:
				counter = value;
				break;
			// A negative "Value" counts down. Adding 1 to 2147483647 gives -2147483648.
			case Add:
				// Wraps rather than overflowing on a tree that counts for ever.
				counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + static_cast<uint32_t>(value));
				break;
			default:
				break;
			}
			return BehaviorResult::Success;
		}
	}

	// Each read function is paired with the execute function that uses the same offsets; a change
	// of layout has to be made in both.
	void RegisterBehaviorLeafs()
	{
		BehaviorNodeKindRegistry& registry = BehaviorNodeKindRegistry::Instance();
		registry.SetFunctions(BehaviorKindMessage, &ReadMessage, &ExecuteMessage);
		registry.SetFunctions(BehaviorKindWait, &ReadWait, &ExecuteWait);
		registry.SetFunctions(BehaviorKindWaitRandom, &ReadWaitRandom, &ExecuteWaitRandom);
		registry.SetFunctions(BehaviorKindSound, &ReadSound, &ExecuteSound);
		registry.SetFunctions(BehaviorKindReset, &ReadReset, &ExecuteReset);
		registry.SetFunctions(BehaviorKindCounter, &ReadCounter, &ExecuteCounter);
	}
}
