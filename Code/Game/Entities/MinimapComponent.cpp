/*
 * Takes the ping switch from a placement's properties and from save data; a property can only turn
 * it on, while a load can also clear it.
 */
#include "Game/Entities/MinimapComponent.h"

#include "Common/Shared/Data/PropertyMap.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

namespace vek
{
	void MinimapComponent::ApplyProperties(const PropertyMap& properties)
	{
		if (properties.GetBool("DisableMapPing", false))
			disableMapPing = true;
	}

	void MinimapComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteBool(disableMapPing);
	}

	void MinimapComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		disableMapPing = in.ReadBool();
	}
}
