/*
 * Writes a blocker's entity id and state as two varints and reads them back in that order, the
 * same at every save kind.
 */
#include "Game/Entities/BlockerComponent.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"

namespace vek
{
	void BlockerComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteVarint(blockerEntityId);
		out.WriteSignedVarint(static_cast<int32_t>(state));
	}

	void BlockerComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		blockerEntityId = in.ReadVarint();
		in.ReadEnum(state, BlockerStateCount);
	}
}
