/*
 * Takes a possessable object's settings from its properties and carries them, with the link to its
 * ghost, through snapshots.
 */
#include "Game/Entities/PossessComponent.h"

#include "Common/Shared/Data/PropertyMap.h"
#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

namespace vek
{
	void PossessComponent::ApplyProperties(const PropertyMap& properties)
	{
		roamAreaOffset = properties.GetVector2("RoamAreaOffset", roamAreaOffset);
		roamAreaScale = properties.GetFloat("RoamAreaScale", roamAreaScale);
		// Unlike the two above, the fallback is false and not the present value, so applying
		// properties without this key clears a flag set before.
		permanentAlarm = properties.GetBool("PermanentAlarm", false);
	}

	void PossessComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteBool(ghostReleased);
		out.WriteBool(permanentAlarm);
		out.WriteVarint(ghost);
		out.WriteRaw8(roamAreaOffset);
		out.WriteRaw4(roamAreaScale);
	}

	void PossessComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		ghostReleased = in.ReadBool();
		permanentAlarm = in.ReadBool();
		ghost = in.ReadVarint();
		in.ReadRaw8(roamAreaOffset);
		in.ReadRaw4(roamAreaScale);
	}
}
