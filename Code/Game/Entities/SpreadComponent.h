#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/SpreadComponentDefinition.h"

#include <cstdint>

namespace vek
{
	class PhysicsComponent;

	// An entity that places copies of itself on free tiles beside it, a
	// limited number of generations: the projectile simulator spreads it on a
	// behaviour's request and gives each copy one spread less.
	//
	// Snapshot data, the same at every save kind: spreadsLeft as 4 raw bytes,
	// signed little-endian. Short data throws InputArchive::CorruptData.
	class SpreadComponent : public EntityComponent<SpreadComponent, SpreadComponentDefinition>
	{
	public:
		// The same entity's physics, which the type depends on.
		PhysicsComponent* physics = nullptr;
		// Further spreads; below 1 the entity spreads no more. A negative count
		// from a snapshot is kept as it was saved.
		int32_t spreadsLeft = 0;

		// Takes spreadsLeft from the definition's "NumSpreads".
		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
