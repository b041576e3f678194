#pragma once

#include "Common/Shared/Vector2.h"
#include "Game/World/Level/LevelTilemap.h"

#include <array>
#include <cstdint>
#include <memory>

namespace vek
{
	// Reading the level's tile layers by level tile; no state of their own.
	namespace TileGrid
	{
		// The layer's cell of the level tile, at (y − layer.y) × layer.width +
		// (x − layer.x). The tile must lie inside the layer (asserted).
		uint16_t* At(iVector2 tile, TilemapLayer& layer);
		const uint16_t* At(iVector2 tile, const TilemapLayer& layer);
	}

	namespace TileLayers
	{
		// The foreground layer: the entry at the foreground index, which must be
		// set (asserted).
		const std::shared_ptr<TilemapLayer>& GetActive(const LevelTilemap& level);
	}

	// The angle brought into [−π, π), in float throughout: fmod by 2π, plus 2π
	// when negative, minus 2π from π on.
	float WrapAngle(float radians);

	// The 2D affine transform of a rotation by θ: the rows (cos, sin, 0),
	// (−sin, cos, 0), (0, 0, 1), then the translation (0, 0, 0).
	std::array<float, 12> RotationTransform(float radians);
}
