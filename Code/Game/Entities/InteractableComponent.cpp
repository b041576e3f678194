/*
 * Sets a placed interactable up from its level properties and carries its state through snapshots,
 * whose fields are read back in exactly the order they were written.
 */
#include "Game/Entities/InteractableComponent.h"

#include "Common/Shared/Data/PropertyMap.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

namespace vek
{
	void InteractableComponent::ApplyProperties(const PropertyMap& properties)
	{
		on = properties.GetBool("StartsOn", on);
		enabled = properties.GetBool("StartsEnabled", enabled);
		// The fallback is the definition's value, not the current one: with 5 in the definition
		// and no property, resetTime becomes 5 whatever it held. Only without a definition does
		// the old value stay.
		resetTime = properties.GetFloat("ResetTime", definition ? definition->resetTime : resetTime);
		actionParameter =
			properties.GetInternedString("ActionParameter", definition ? definition->actionParameter : actionParameter);
	}

	void InteractableComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteBool(on);
		out.WriteBool(wasOn);
		out.WriteBool(enabled);
		out.WriteBool(hasConversation);
		out.WriteRaw4(timer);
		out.WriteRaw4(resetTime);
		out.WritePooledString(actionParameter);
		out.WriteBool(interactionRequested);
		out.WriteVarint(activeEffectId);
		out.WriteVarint(toucherId);
	}

	void InteractableComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		on = in.ReadBool();
		wasOn = in.ReadBool();
		enabled = in.ReadBool();
		hasConversation = in.ReadBool();
		in.ReadRaw4(timer);
		in.ReadRaw4(resetTime);
		// A loaded resetTime and actionParameter replace those that came from the properties or
		// the definition.
		in.ReadPooledString(actionParameter);
		interactionRequested = in.ReadBool();
		activeEffectId = in.ReadVarint();
		toucherId = in.ReadVarint();
	}
}
