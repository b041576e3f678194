#pragma once

#include "Common/Engine/Data/StateMachine.h"
#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/PooledObject.h"
#include "Common/Shared/StringPool.h"
#include "Game/Definitions/AnimationComponentDefinition.h"
#include "Game/Definitions/AnimationDefinition.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vek
{
	class RigidCharacterComponent;

	// The animation state machines of an entity, the inputs queued before
	// they exist and the machine states a snapshot brought back, which wait
	// for the machines to be built. The animation simulation builds, restores
	// and steps the machines.
	//
	// Snapshot data, at save kinds 1 and 2 only (none at 0): the pending
	// inputs, then the pending triggers, each as a varint count and the names
	// as pooled strings; then a varint count of machines, and per machine its
	// current state's name as a pooled string, a varint count of its inputs
	// and one byte per input. An empty slot (a missing animation definition)
	// is written as an empty name and no inputs. Reading fills savedStates;
	// a name stored twice in a pending list is kept once. A count the bytes
	// left cannot hold, a bad name or data ending early throws
	// InputArchive::CorruptData.
	class AnimationComponent : public EntityComponent<AnimationComponent, AnimationComponentDefinition>
	{
	public:
		using StateMachine = HFSM<AnimationDefinition::AnimationStateData>;

		// One machine's state as a snapshot holds it: the current state's name
		// and a byte (0 or 1) per input, in the machine definition's order.
		struct SavedStateMachine
		{
			mapped_const_string_ref stateName;
			std::vector<uint8_t> inputs;
		};

		// The same entity's character, whose animations the machines drive.
		RigidCharacterComponent* characterComponent = nullptr;
		// One per animation definition the component definition names, in
		// its order; null where the definition is missing.
		PooledVector<std::shared_ptr<StateMachine>> stateMachines;
		// Queued while there is no machine, each name once, in the order
		// queued: set to true, or fired, at the component's first step.
		std::vector<mapped_const_string_ref> pendingSetInputs;
		std::vector<mapped_const_string_ref> pendingTriggers;
		// Read from a snapshot, one per machine by position; the machines take
		// them when they are built, which empties the list.
		std::vector<SavedStateMachine> savedStates;
		// The component has played its first animation.
		bool animationStarted = false;

		// The common binding, then the character's component.
		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
