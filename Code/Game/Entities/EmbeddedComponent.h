#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/EmbeddedComponentDefinition.h"

namespace vek
{
	// The embedded component of an entity, with its definition record: an item
	// buried in a tile, or released from one. The level simulation puts a
	// released item back into its tile when it ends up inside solid ground.
	//
	// Snapshot data, the same at every save kind and without a version of its
	// own: a bool byte, 1 when both values of tilePosition are 0 or more, and
	// then only the column and the row as 4 raw bytes each. A load of a 0
	// leaves tilePosition as it was. A bool byte above 1 or data ending early
	// throws InputArchive::CorruptData.
	class EmbeddedComponent : public EntityComponent<EmbeddedComponent, EmbeddedComponentDefinition>
	{
	public:
		// The tile the item came out of; a negative value means none.
		iVector2 tilePosition{-1, -1};

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
