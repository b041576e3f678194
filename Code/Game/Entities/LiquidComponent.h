#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/LiquidComponentDefinition.h"

#include <memory>
#include <vector>

namespace vek
{
	class CombineComponent;
	class ParticleEffect;

	// A body of liquid: the region or rectangle of the entity's combine
	// component, of the liquid type its definition names. It has no snapshot
	// data: the surface effects exist only while the liquid is near the
	// camera, and the liquid simulator makes them again.
	class LiquidComponent : public EntityComponent<LiquidComponent, LiquidComponentDefinition>
	{
	public:
		// The same entity's combine component, which the type depends on.
		CombineComponent* combine = nullptr;
		// The particle effects along the surface, kept by the liquid simulator.
		std::vector<std::shared_ptr<ParticleEffect>> surfaceEffects;

		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);
	};
}
