#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/LightComponentDefinition.h"

namespace vek
{
	// The light component of an entity, with its definition record. So far it carries
	// the switch others set; the rest of its state and its snapshot data come with its
	// own code.
	class LightComponent : public EntityComponent<LightComponent, LightComponentDefinition>
	{
	public:
		bool on = true;
	};
}
