#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/AudioComponentDefinition.h"

namespace vek
{
	// The audio component of an entity, with its definition record. So far it carries
	// only the pointers every component has; its state and snapshot data come with its
	// own code.
	class AudioComponent : public EntityComponent<AudioComponent, AudioComponentDefinition>
	{
	public:
		// The entity takes part in its definition's unique ambient sound; a
		// conveyor's follows its running state, a podium's falls silent while
		// it hands out its ability. Not saved.
		bool uniqueAmbientEnabled = true;
	};
}
