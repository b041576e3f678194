#include "Desktop/Graphics/PhysicalTexture.h"
#include "Game/Core/GameComponents.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/Medializers/Presentation/VisualizerImpl.h"
#include "Game/World/FringeSet.h"
#include "Game/World/Tileset.h"
#include "Simulators/SimulatorBenchLevel.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

namespace
{
	using namespace vek;

	constexpr int32_t Side = 200;

	// Takes the quads and forgets them at its end: what is timed is the
	// fringes' way into the batch.
	class DiscardingBatch : public GenericBatch
	{
	public:
		DiscardingBatch() : GenericBatch(8192) {}
		void End() override
		{
			ClearBatch();
			CloseBatch();
		}
	};

	// A 200 × 200 level of one rock whose every third tile or so is dug out,
	// so most visible tiles carry fringe pieces, seen through a 1920 × 1080
	// view at zoom 1.
	struct FringeLevel
	{
		FringeLevel()
		{
			physical->glName = 1;
			TilemapLayer& layer = *bench.world->levelState.level.layers[0];
			layer.tileset = std::make_shared<Tileset>();
			layer.tileset->tiles.resize(1);
			layer.tileset->tiles[0].fringe = 0;
			TextureMap textures;
			const char* names[] = {"top", "side", "bottom", "top_corner", "bottom_corner"};
			float x = 0.0f;
			for (const char* name : names)
				for (const char* list : {"_solid_0", "_dug_0", "_air_0"})
					for (int n = 1; n <= 3; ++n)
						textures[std::string(name) + list + std::to_string(n)] =
							Texture(physical, {x++, 0.0f, 32.0f, 32.0f}, "piece");
			auto set = std::make_shared<FringeSet>();
			set->BuildPieces(textures);
			layer.tileset->fringes = {set};
			layer.cells = std::make_unique<uint16_t[]>(size_t(Side) * Side);
			components = std::make_shared<GameComponents>(bench.system,
				DefinitionTable<MenuDefinition>::GetFallback(), *bench.world, *bench.collection);
			visualizer = std::make_unique<VisualizerImpl>(
				components, VisualizerImpl::LightBufferSource{}, [](const_string_range) { return Texture(); });
			visualizer->BuildFringeMap();
			visualizer->cameraClamp = 0x0F;
			Look(0.0f);
		}

		~FringeLevel()
		{
			visualizer.reset();
			components.reset();
			physical->glName = 0;
		}

		void Look(float x)
		{
			LevelState& level = bench.world->levelState;
			const LevelState::CameraView view{{12000.0f + x, 12000.0f}, {1920.0f, 1080.0f}, level.camera.fieldOfView};
			level.cameraViews.previousView = view;
			level.cameraViews.currentView = view;
			visualizer->Prepare(0.0f, 1.0f);
		}

		void Draw()
		{
			batch.Begin();
			visualizer->DrawFringes(batch);
			benchmark::DoNotOptimize(batch.GetQuads());
			batch.End();
		}

		std::shared_ptr<PhysicalTexture> physical = std::make_shared<PhysicalTexture>();
		bench::SimulatorBenchLevel bench{Side, Side, 0.0f, [](ByteGrid& flags) {
			flags.Resize({Side, Side});
			flags.Fill(0x01);
			for (int32_t y = 0; y < Side; ++y)
				for (int32_t x = 0; x < Side; ++x)
					if ((x * 7 + y * 13) % 3 == 0)
						flags.GetCells()[size_t(x + y * Side)] = 0;
		}};
		std::shared_ptr<GameComponents> components;
		std::unique_ptr<VisualizerImpl> visualizer;
		DiscardingBatch batch;
	};

	// A frame: the camera's move, then the drawing, both timed on both sides.
	// Pausing the timer around the move cost about 2 µs a frame, which
	// weighed on the small scroll far more than on the whole view and blurred
	// the ratio between them; the move itself costs both the same fraction
	// of a microsecond.
	template<class Frame>
	void TimeFrames(benchmark::State& state, FringeLevel& level, Frame&& frame)
	{
		bool right = false;
		for (auto _ : state)
		{
			right = !right;
			frame(right);
			level.Draw();
		}
		state.counters["quads"] = double(level.visualizer->fringeQuads.size());
	}

	// The camera steps one tile to the side and back: a column comes into
	// view each frame.
	void ScrollOneColumn(benchmark::State& state)
	{
		FringeLevel level;
		level.Draw();
		TimeFrames(state, level, [&](bool right) { level.Look(right ? 120.0f : 0.0f); });
	}

	// The same view built from nothing each frame.
	void RebuildWholeView(benchmark::State& state)
	{
		FringeLevel level;
		TimeFrames(state, level, [&](bool right) {
			level.Look(right ? 120.0f : 0.0f);
			level.visualizer->fringeQuads.clear();
			level.visualizer->cachedFringeRect = {0, 0, 0, 0};
		});
	}

	// A scrolled-in column may cost at most 0.15 of building the whole view.
	BENCHMARK(ScrollOneColumn)->Name("DrawFringes/200x200/ours")->Unit(benchmark::kMicrosecond);
	BENCHMARK(RebuildWholeView)->Name("DrawFringes/200x200/fullview<=0.15")->Unit(benchmark::kMicrosecond);
}
