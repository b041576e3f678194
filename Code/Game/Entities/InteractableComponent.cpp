#include "Game/Entities/InteractableComponent.h"

#include "Common/Shared/Data/PropertyMap.h"

namespace vek
{
	void InteractableComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		if (definition)
		{
			resetTime = definition->resetTime;
			actionParameter = definition->actionParameter;
		}
	}

	void InteractableComponent::ApplyProperties(const PropertyMap& properties)
	{
		on = properties.GetBool("StartsOn", on);
		enabled = properties.GetBool("StartsEnabled", enabled);
		resetTime = properties.GetFloat("ResetTime", resetTime);
		actionParameter = properties.GetInternedString("ActionParameter", actionParameter);
	}
}
