#pragma once

#include "Common/Shared/Vector2.h"
#include "Game/World/Grid/ByteGrid.h"

#include <cstdint>
#include <random>

namespace vek::bench
{
	// The level of the physics benchmarks: 200 x 150 tiles walled in, with
	// scattered ledges every sixth row, the same for every run.
	struct LedgeLevel
	{
		static constexpr int32_t TilesWide = 200;
		static constexpr int32_t TilesHigh = 150;
		static constexpr float Tile = 120.0f;

		// Sizes and fills the tile flags (0x01 solid).
		explicit LedgeLevel(ByteGrid& tiles) : tiles(tiles)
		{
			tiles.Resize({TilesWide, TilesHigh});
			uint8_t* cells = tiles.GetCells();
			for (int32_t y = 0; y < TilesHigh; ++y)
				for (int32_t x = 0; x < TilesWide; ++x)
				{
					const bool wall = x == 0 || y == 0 || x == TilesWide - 1 || y == TilesHigh - 1;
					const bool ledge = y % 6 == 5 && random() % 4 == 0;
					cells[x + y * TilesWide] = wall || ledge ? 0x01 : 0x00;
				}
		}

		// Calls place(position, velocity) count times: a 60-unit body's corner
		// in a random open tile, and a random velocity of up to 300 per axis.
		template<class Place>
		void PlaceBodies(int64_t count, Place place)
		{
			std::uniform_int_distribution<int32_t> column(1, TilesWide - 2);
			std::uniform_int_distribution<int32_t> row(1, TilesHigh - 2);
			std::uniform_real_distribution<float> speed(-300.0f, 300.0f);
			const uint8_t* cells = tiles.GetCells();
			for (int64_t placed = 0; placed < count;)
			{
				const int32_t x = column(random);
				const int32_t y = row(random);
				if (cells[x + y * TilesWide] != 0)
					continue;
				const fpVector2 position{x * Tile + 30.0f, y * Tile + 30.0f};
				const fpVector2 velocity{speed(random), speed(random)};
				place(position, velocity);
				++placed;
			}
		}

		ByteGrid& tiles;
		std::mt19937 random{5};
	};
}
