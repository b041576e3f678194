#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/CollectorDefinition.h"

namespace vek
{
	// Marks a collector of collectibles. It has no state of its own, so its
	// table writes no section; the definition, as a rule the collectors'
	// table's record that the "Definition" attribute names, holds the rewards
	// and the pointer the collector simulation uses.
	class CollectorComponent : public EntityComponent<CollectorComponent, CollectorDefinition>
	{
	};
}
