#include "Game/Entities/DeathCharacterComponent.h"

namespace vek
{
	void DeathCharacterComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteRaw4(stageTimer);
		out.WriteSignedVarint(deathStage);
	}

	void DeathCharacterComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		in.ReadRaw4(stageTimer);
		// Stored before it is tested: a rejected stage stays in the
		// component, as loads of stored snapshots always left it.
		deathStage = in.ReadSignedVarint();
		in.Check(deathStage >= 0 && deathStage < StageCount, "Invalid enum value.");
	}
}
