#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Game/Definitions/PodiumComponentDefinition.h"

namespace vek
{
	// An upgrade podium: the entity placed in front of it and whether it has
	// handed out its ability. The interactable simulation places the front
	// and plays the ability's gain.
	//
	// Snapshot data: the front entity as a varint, then used as a bool byte.
	// A bool byte above 1 or data ending early throws
	// InputArchive::CorruptData; the front entity is kept when used fails.
	class PodiumComponent : public EntityComponent<PodiumComponent, PodiumComponentDefinition>
	{
	public:
		// Spawned by the interactable simulation when the podium is added; 0
		// while there is none. A load does not check that it exists.
		EntityId frontEntity = 0;
		// Set by the podium's upgrade sequence.
		bool used = false;

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
