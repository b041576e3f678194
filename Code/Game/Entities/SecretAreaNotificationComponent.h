#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/SecretAreaNotificationComponentDefinition.h"

namespace vek
{
	// The secret area notification component of an entity, with its definition record.
	// So far it carries only the pointers every component has; its state and snapshot
	// data come with its own code.
	class SecretAreaNotificationComponent : public EntityComponent<SecretAreaNotificationComponent, SecretAreaNotificationComponentDefinition>
	{
	};
}
