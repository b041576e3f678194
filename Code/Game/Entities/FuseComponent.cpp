/*
 * Prepares a fuse when it is bound to its entity and keeps its burning state in snapshots.
 */
#include "Game/Entities/FuseComponent.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Entities/VisualEffectComponent.h"

namespace vek
{
	void FuseComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		visualEffect = system.GetComponent<VisualEffectComponent>(id);
		// Read only after the base class has bound the record. Without a definition the timer
		// keeps its value. LoadData does not touch it either.
		if (definition != nullptr)
			rumbleTimer = definition->shakeRumbleCooldown;
	}

	void FuseComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteBool(triggered);
		out.WriteRaw4(fuseTimer);
	}

	void FuseComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		triggered = in.ReadBool();
		in.ReadRaw4(fuseTimer);
	}
}
