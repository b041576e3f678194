#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/ConveyorComponentDefinition.h"

#include <cstdint>

namespace vek
{
	class AudioComponent;
	class CombineComponent;

	// A conveyor belt: its area is the entity's bounds, its direction the
	// entity's. The physics simulator ramps the belt up and down and pushes
	// what lies on it; switching it belongs to the interactables.
	//
	// Snapshot data, the same at every save kind, 5 bytes: on as a bool byte,
	// then strengthRamp as a raw float. A bool byte above 1 or data ending
	// early throws InputArchive::CorruptData.
	class ConveyorComponent : public EntityComponent<ConveyorComponent, ConveyorComponentDefinition>
	{
	public:
		// The same entity's components, which the type depends on: the region
		// the belt covers, and the sound that runs while the belt does.
		CombineComponent* combine = nullptr;
		AudioComponent* audio = nullptr;

		// 0 stopped to 1 at full speed. A new belt runs at full speed from its
		// first frame, so that a level starts with its belts moving.
		float strengthRamp = 1.0f;
		bool on = true;
		// The decorative pieces at the belt's start and end, 0 when none;
		// made again whenever the component is added, so never saved.
		EntityId endPieces[2] = {0, 0};

		void Bind(EntityId id, const IDefinition* record, EntitySystem& system);

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
