/*
 * Finds the first foreground source covering the tile, adds its offset to the level's and leaves
 * the direction term to TileDepthFromBase.
 */
#include "Game/World/Level/TileDepth.h"

#include "Game/Definitions/LevelDefinition.h"
#include "Game/World/Level/LevelTilemap.h"

namespace vek
{
	float GetTileDepth(const LevelTilemap& tilemap, iVector2 tile, const LevelDefinition& level)
	{
		float depth = level.depthOffset;
		const int32_t foreground = tilemap.foregroundIndex;
		if (foreground >= 0 && std::size_t(foreground) < tilemap.layers.size() && tilemap.layers[std::size_t(foreground)])
		{
			for (const LayerSource& source : tilemap.layers[std::size_t(foreground)]->sources)
			{
				const iRect& rect = source.patchRect;
				// The far edges are exclusive: x 10 with width 5 holds tiles 10 to 14.
				if (tile.x >= rect.x && tile.x < rect.x + rect.width && tile.y >= rect.y && tile.y < rect.y + rect.height)
				{
					if (source.entry)
						depth += source.entry->depthOffset;
					// Where patches overlap, the earliest merged one decides, even if its entry is
					// null and adds nothing.
					break;
				}
			}
		}
		return TileDepthFromBase(depth, tile, level.depthTierLength, level.depthDirection);
	}
}
