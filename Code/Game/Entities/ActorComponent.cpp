#include "Game/Entities/ActorComponent.h"

namespace vek
{
	namespace
	{
		// The actor data carries a version of its own in front of every
		// component, apart from the section's.
		constexpr uint32_t ActorDataVersion = 0;
	}

	void ActorComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteVarint(ActorDataVersion);
		out.WritePooledString(spawnZonePatch);
		out.WriteVarint(spawnZoneId);
	}

	void ActorComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		in.ReadVersion(ActorDataVersion);
		in.ReadPooledString(spawnZonePatch);
		spawnZoneId = in.ReadVarint();
	}
}
