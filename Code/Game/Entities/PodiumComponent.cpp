/*
 * Saves a podium's two fields and reads them back in the same fixed, untagged order.
 */
#include "Game/Entities/PodiumComponent.h"

namespace vek
{
	void PodiumComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteVarint(frontEntity);
		out.WriteBool(used);
	}

	void PodiumComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		frontEntity = in.ReadVarint();
		used = in.ReadBool();
	}
}
