#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/LadderComponentDefinition.h"

namespace vek
{
	class CombineComponent;

	// A ladder characters climb: its extent is the entity's bounds. It has no
	// state of its own and no snapshot data, so snapshots hold no ladder
	// section and every ladder stays as the level made it.
	class LadderComponent : public EntityComponent<LadderComponent, LadderComponentDefinition>
	{
	public:
		// The same entity's combine component, which the type depends on.
		CombineComponent* combine = nullptr;

		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);
	};
}
