#pragma once

#include "Common/EntitySystem/EntityComponent.h"
#include "Common/Shared/Vector2.h"
#include "Desktop/Graphics/Texture.h"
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
	// it, boundsShape as a bool byte, textureOffset as two raw floats at save
	// kind 2 only, then overridesTileFlags as a bool byte; data version 0
	// lacks the last byte, and a load of it keeps overridesTileFlags as it
	// was. A newer region version, a bool byte above 1 or data ending early
	// throws InputArchive::CorruptData.
	class CombineComponent : public EntityComponent<CombineComponent, CombineComponentDefinition>
	{
	public:
		// Loaded by the visualizer when the component is added, when the
		// definition draws the region and names a texture; a region without
		// one is not drawn.
		Texture texture;
		// Where the region's texture starts, in world units; scrolled by the
		// visualizer and the liquid simulator. Only the quick-save keeps it:
		// a level or checkpoint reload may start the scroll anew.
		fpVector2 textureOffset{0.0f, 0.0f};
		TileRegion region;
		// The region's top-left tile, set when the level is combined and,
		// from the region's bounds, when a snapshot is read.
		iVector2 originTile{0, 0};
		// The shape is the entity's bounds, not the tile region: liquids take
		// their surface and their body from the rectangle.
		bool boundsShape = false;
		// The area stands for itself rather than for the tiles under it: the
		// movement code reads it with the tile flags, the fog of war never
		// hides it, and the entity's light is not covered by hidden tiles.
		bool overridesTileFlags = false;

		static constexpr uint32_t DataVersion = 1;

		void SaveData(OutputArchive& out, uint8_t saveKind) const;
		void LoadData(InputArchive& in, uint32_t dataVersion, uint8_t saveKind);
	};
}
