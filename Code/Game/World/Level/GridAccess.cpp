/*
 * Finds the cell of a level tile in a layer's array, picks the foreground layer, and does float
 * angle and rotation arithmetic.
 */
#include "Game/World/Level/GridAccess.h"

#include <cassert>
#include <cmath>

namespace vek
{
	namespace
	{
		std::ptrdiff_t CellIndex(iVector2 tile, const TilemapLayer& layer)
		{
			// In a layer at 2 1 that is 10 wide, tile 5 3 is cell 2 × 10 + 3 = 23.
			const std::ptrdiff_t index = std::ptrdiff_t(tile.y - layer.y) * layer.width + (tile.x - layer.x);
			assert(index >= 0 && layer.cells);
			return index;
		}
	}

	uint16_t* TileGrid::At(iVector2 tile, TilemapLayer& layer) { return layer.cells.get() + CellIndex(tile, layer); }

	const uint16_t* TileGrid::At(iVector2 tile, const TilemapLayer& layer)
	{
		return layer.cells.get() + CellIndex(tile, layer);
	}

	const std::shared_ptr<TilemapLayer>& TileLayers::GetActive(const LevelTilemap& level)
	{
		assert(level.foregroundIndex >= 0 && std::size_t(level.foregroundIndex) < level.layers.size());
		const std::shared_ptr<TilemapLayer>& layer = level.layers[std::size_t(level.foregroundIndex)];
		assert(layer);
		return layer;
	}

	float WrapAngle(float radians)
	{
		constexpr float TwoPi = 6.2831855f;
		constexpr float Pi = 3.1415927f;
		// fmod keeps the sign of its input: -4 stays -4 and becomes 2.283 below, while 4 is at
		// least π and becomes -2.283.
		float a = std::fmod(radians, TwoPi);
		if (a < 0.0f)
			a += TwoPi;
		if (a >= Pi)
			a -= TwoPi;
		return a;
	}

	std::array<float, 12> RotationTransform(float radians)
	{
		const float c = std::cos(radians);
		const float s = std::sin(radians);
		return {c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
	}
}
