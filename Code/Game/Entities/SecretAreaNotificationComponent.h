#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/SecretAreaNotificationComponentDefinition.h"

namespace vek
{
	// Marks a hidden place: once the fog over its tile lifts, the map-fog
	// simulation shows the definition's banner, plays its sound and removes
	// the marker. It has no state of its own, so its table writes no section.
	class SecretAreaNotificationComponent : public EntityComponent<SecretAreaNotificationComponent, SecretAreaNotificationComponentDefinition>
	{
	};
}
