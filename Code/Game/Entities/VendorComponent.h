#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/VendorComponentDefinition.h"

namespace vek
{
	// Marks a trader. It has no state of its own, so its table writes no
	// section; the definition names the pointer and the tutorial indicator
	// shown while the player has something to sell.
	class VendorComponent : public EntityComponent<VendorComponent, VendorComponentDefinition>
	{
	};
}
