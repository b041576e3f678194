#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/FuseComponentDefinition.h"

namespace vek
{
	class VisualEffectComponent;

	// A fused explosive: once lit, or while something stays near it, the fuse
	// burns down, the entity flashes, counts down and shakes the screen, and
	// when it has burnt its full time the entity is destroyed. The fuse
	// simulation runs it; the health simulation lights it.
	//
	// Snapshot data, the same at every save level and without a version of
	// its own, 5 bytes: triggered as a bool byte, fuseTimer as 4 raw bytes.
	// rumbleTimer is not saved. Short data or a bool byte above 1 throws
	// InputArchive::CorruptData.
	class FuseComponent : public EntityComponent<FuseComponent, FuseComponentDefinition>
	{
	public:
		// The same entity's component, which the type depends on.
		VisualEffectComponent* visualEffect = nullptr;

		// The fuse is lit; never cleared.
		bool triggered = false;
		// Seconds burnt.
		float fuseTimer = 0.0f;
		// Seconds to the next rumble; set from the definition's rumble
		// cooldown when the component is added.
		float rumbleTimer = 0.0f;

		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
