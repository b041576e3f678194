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
}
