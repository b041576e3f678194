/*
 * Saves and restores the four switches that turn off kinds of drop, in one fixed order, since
 * nothing in the bytes tells one flag from another.
 */
#include "Game/Entities/DropComponent.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

namespace vek
{
	void DropComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteBool(disableXpDrop);
		out.WriteBool(disableResourceDrop);
		out.WriteBool(disableOrbDrop);
		out.WriteBool(disableEntityDrop);
	}

	void DropComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		disableXpDrop = in.ReadBool();
		disableResourceDrop = in.ReadBool();
		disableOrbDrop = in.ReadBool();
		disableEntityDrop = in.ReadBool();
	}
}
