/*
 * Carries only the music switch through a snapshot, the same at every save kind and data version.
 */
#include "Game/Entities/AudioComponent.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

namespace vek
{
	void AudioComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteBool(musicEnabled);
	}

	void AudioComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		musicEnabled = in.ReadBool();
	}
}
