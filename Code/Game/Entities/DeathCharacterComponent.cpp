#include "Game/Entities/DeathCharacterComponent.h"

#include "Game/Entities/AnimationComponent.h"

namespace vek
{
	void DeathCharacterComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		animation = system.GetComponent<AnimationComponent>(id);
	}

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
