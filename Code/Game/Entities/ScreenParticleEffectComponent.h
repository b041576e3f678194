#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/ScreenParticleEffectComponentDefinition.h"

namespace vek
{
	// The screen particle effect component of an entity, with its definition record.
	// So far it carries its on state; the rest of its state and its snapshot data
	// come with its own code.
	class ScreenParticleEffectComponent : public EntityComponent<ScreenParticleEffectComponent, ScreenParticleEffectComponentDefinition>
	{
	public:
		// Switched by the scripts through the screen particle effect simulation.
		bool active = false;
	};
}
