#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/RopeComponentDefinition.h"

#include <vector>

namespace vek
{
	// The rope component of an entity, with its definition record. So far it carries
	// the points the rope is drawn through; the rest of its state and its snapshot data
	// come with its own code.
	class RopeComponent : public EntityComponent<RopeComponent, RopeComponentDefinition>
	{
	public:
		// World positions, first end first; the player's hook rope has two.
		std::vector<fpVector2> points;
	};
}
