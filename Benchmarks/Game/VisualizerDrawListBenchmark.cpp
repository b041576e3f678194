#include "Desktop/Graphics/PhysicalTexture.h"
#include "Game/Core/GameComponents.h"
#include "Game/Definitions/MenuDefinition.h"
#include "Game/Medializers/Presentation/VisualizerImpl.h"
#include "Simulators/SimulatorBenchLevel.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace
{
	using namespace vek;

	// A level whose patches place count decals, all in the camera's view
	// (so every one is drawn), at depths and priorities that the sort must
	// interleave.
	struct DecalLevel
	{
		explicit DecalLevel(int32_t count)
		{
			TilemapLayer& layer = *bench.world->levelState.level.layers[0];
			// Ten patches over the tiers, the props spread over the view.
			for (int32_t p = 0; p < 10; ++p)
			{
				auto patch = std::make_shared<Patchset::Layer>();
				patch->depth = float(p % 5) * 40.0f;
				patch->order = p % 3;
				for (int32_t i = p; i < count; i += 10)
				{
					Patchset::VisualEntity item;
					item.kind = Patchset::VisualTexture;
					item.id = -(i % 7);
					item.asset = InternString("bench_decal");
					item.position = {float((i * 37) % 1800), float((i * 53) % 1000)};
					patch->visualEntities.push_back(item);
				}
				layer.sources.push_back(LayerSource{nullptr, patch, {0, 0}, {}, ""});
			}
			components = std::make_shared<GameComponents>(bench.system,
				DefinitionTable<MenuDefinition>::GetFallback(), *bench.world, *bench.collection);
			auto physical = std::make_shared<PhysicalTexture>();
			physical->size = {256.0f, 256.0f};
			const Texture picture(physical, {0.0f, 0.0f, 64.0f, 64.0f}, "bench");
			visualizer = std::make_unique<VisualizerImpl>(
				components, VisualizerImpl::LightBufferSource{}, [picture](const_string_range) { return picture; });
			LevelState& level = bench.world->levelState;
			const LevelState::CameraView view{{0.0f, 0.0f}, {1920.0f, 1080.0f}, level.camera.fieldOfView};
			level.cameraViews.previousView = view;
			level.cameraViews.currentView = view;
			visualizer->Prepare(0.0f, 1.0f);
		}

		~DecalLevel()
		{
			visualizer.reset();
			components.reset();
		}

		bench::SimulatorBenchLevel bench{64, 36, 0.0f, [](ByteGrid& flags) { flags.Fill(0x03); }};
		std::shared_ptr<GameComponents> components;
		std::unique_ptr<VisualizerImpl> visualizer;
	};

	void Gather(benchmark::State& state, int32_t count)
	{
		DecalLevel level(count);
		for (auto _ : state)
		{
			level.visualizer->GatherDrawList(0.016f);
			benchmark::DoNotOptimize(level.visualizer->drawList.data());
		}
		state.counters["items"] = double(level.visualizer->drawList.size());
	}

	void GatherMany(benchmark::State& state) { Gather(state, 5000); }
	void GatherFew(benchmark::State& state) { Gather(state, 500); }

	// Ten times the items may cost at most fifteen times the time: culling
	// through the tree and an n log n sort.
	BENCHMARK(GatherMany)->Name("VisualizerGatherDrawList/ours")->Unit(benchmark::kMicrosecond);
	BENCHMARK(GatherFew)->Name("VisualizerGatherDrawList/only500<=15")->Unit(benchmark::kMicrosecond);
}
