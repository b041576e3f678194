#pragma once

#include "Common/Engine/Data/StateMachine.h"
#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/StringPool.h"
#include "Game/Definitions/AnimationComponentDefinition.h"
#include "Game/Definitions/AnimationDefinition.h"

#include <memory>
#include <vector>

namespace vek
{
	// The animation state machines of an entity. So far it carries the
	// running machines and the inputs queued before they exist; its snapshot
	// data comes with its own code.
	class AnimationComponent : public EntityComponent<AnimationComponent, AnimationComponentDefinition>
	{
	public:
		using StateMachine = HFSM<AnimationDefinition::AnimationStateData>;

		// One per animation definition the component definition names, in
		// its order; null where the definition is missing.
		std::vector<std::shared_ptr<StateMachine>> stateMachines;
		// Queued while there is no machine, each name once, in the order
		// queued: set to true, or fired, at the component's first step.
		std::vector<mapped_const_string_ref> pendingSetInputs;
		std::vector<mapped_const_string_ref> pendingTriggers;
		// The component has played its first animation.
		bool animationStarted = false;
	};
}
