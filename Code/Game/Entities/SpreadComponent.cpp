/*
 * Takes the number of spreads from the definition when bound and keeps the remaining number in
 * snapshots. A load that follows Bind replaces the definition's number with the saved one.
 */
#include "Game/Entities/SpreadComponent.h"

#include "Common/Shared/InputArchive.h"
#include "Common/Shared/OutputArchive.h"
#include "Game/Entities/PhysicsComponent.h"

namespace vek
{
	void SpreadComponent::Bind(EntityId id, const IDefinition* record, EntitySystem& system)
	{
		EntityComponent::Bind(id, record, system);
		physics = system.GetComponent<PhysicsComponent>(id);
		// Without a definition the count stays as it was.
		if (definition)
			spreadsLeft = definition->numSpreads;
	}

	void SpreadComponent::SaveData(OutputArchive& out, uint8_t) const
	{
		out.WriteRaw4(spreadsLeft);
	}

	void SpreadComponent::LoadData(InputArchive& in, uint32_t, uint8_t)
	{
		in.ReadRaw4(spreadsLeft);
	}
}
