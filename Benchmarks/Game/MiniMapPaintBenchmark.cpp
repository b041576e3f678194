#include "Game/Hud/MiniMapPainting.h"
#include "Game/World/Grid/ByteGrid.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>

namespace vek
{
	namespace
	{
		// A level of the size, a third of its tiles open, a few bedrock and
		// resource tiles, and a blocking entity's tiles in the middle.
		struct Level
		{
			explicit Level(int32_t side)
			{
				grid.Resize({side, side});
				uint8_t* cells = grid.GetCells();
				for (std::size_t i = 0; i < grid.GetCellCount(); ++i)
					cells[i] = i % 3 == 0 ? 0x02 : (i % 17 == 0 ? 0x04 : (i % 23 == 0 ? 0x81 : 0x01));
				pixels = std::make_unique<Color32[]>(grid.GetCellCount());
				MiniMap::InsertTiles({side / 2, side / 2, 4, 4}, blocks);
				rules.mineralDetector = true;
				rules.blockTiles = &blocks;
				rules.staticBlockTiles = &statics;
			}

			void Repaint()
			{
				const int32_t at = grid.GetWidth() / 2 - 5;
				MiniMap::PaintTiles(grid, {at, at, 10, 10}, colours, rules, pixels.get());
				benchmark::DoNotOptimize(pixels[std::size_t(at) * std::size_t(grid.GetWidth()) + std::size_t(at)]);
			}

			ByteGrid grid;
			std::unique_ptr<Color32[]> pixels;
			MiniMap::TileSet blocks{0.9f};
			MiniMap::TileSet statics{0.9f};
			MiniMap::PaintRules rules;
			MiniMap::Colours colours{{0, 255, 0, 255}, {0, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}};
		};

		void RepaintInLargeLevel(benchmark::State& state)
		{
			Level level(512);
			for (auto _ : state)
				level.Repaint();
		}

		void RepaintInSmallLevel(benchmark::State& state)
		{
			Level level(64);
			for (auto _ : state)
				level.Repaint();
		}
	}

	// The minimap's repaint follows the changed rectangle, not the level.
	// Goal: a 10 x 10 rectangle of a 512 x 512 level within 1.5 times the
	// same rectangle of a 64 x 64 one (about the same today).
	BENCHMARK(RepaintInLargeLevel)->Name("MiniMapRepaint/ours")->Unit(benchmark::kMicrosecond);
	BENCHMARK(RepaintInSmallLevel)->Name("MiniMapRepaint/level64<=1.5")->Unit(benchmark::kMicrosecond);
}
