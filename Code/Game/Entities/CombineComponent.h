#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Vector2.h"
#include "Game/Definitions/CombineComponentDefinition.h"
#include "Game/World/Grid/TileRegion.h"

#include <cstdint>

namespace vek
{
	class InputArchive;
	class OutputArchive;

	// The tile region an entity of a combine group covers, copied in when the
	// level's patch entities are combined, or (boundsShape) the entity's own
	// bounds for an entity spawned over an area. A liquid builds its body from
	// the region's outline.
	//
	// Snapshot data (data version 1): the region as TileRegion::Write writes
	// it, then the two shape flags as bytes; data version 0 has the region
	// only. A newer region version or data ending early throws
	// InputArchive::CorruptData.
	class CombineComponent : public EntityComponent<CombineComponent, CombineComponentDefinition>
	{
	public:
		TileRegion region;
		// The region's top-left tile.
		iVector2 originTile{0, 0};
		// Where the region's texture starts, in world units.
		fpVector2 textureOffset{0.0f, 0.0f};
		// The shape is the entity's bounds, not the tile region: liquids take
		// their surface and their body from the rectangle.
		bool boundsShape = false;
		// The area stands for itself rather than for the tiles under it: the
		// movement code reads it with the tile flags, and the entity's light
		// is not covered by hidden tiles.
		bool overridesTileFlags = false;

		static constexpr uint32_t DataVersion = 1;

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
