#pragma once

#include "Common/Shared/Vector2.h"

namespace vek
{
	class LevelDefinition;
	struct LevelTilemap;

	// The depth tier of a foreground tile, which chooses resources and their
	// density: the level's DepthOffset plus that of the patch entry of the
	// first foreground source whose patch rectangle holds the tile; then, when
	// the level's DepthTierLength is not 0, plus (DepthDirection · tile) /
	// DepthTierLength. A level without a foreground layer has only the level's
	// offset and the direction term. Needs no running simulation.
	float GetTileDepth(const LevelTilemap& tilemap, iVector2 tile, const LevelDefinition& level);

	// The same from the sum of the offsets (the level's plus the covering
	// patch entry's), for callers that know which entry covers the tile.
	inline float TileDepthFromBase(float base, iVector2 tile, float tierLength, fpVector2 direction)
	{
		if (tierLength == 0.0f)
			return base;
		return (direction.x * float(tile.x) + direction.y * float(tile.y)) / tierLength + base;
	}
}
