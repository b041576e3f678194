#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/ECComponentType.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/System/SystemComponents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/CellComponentDefinition.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Entities/CellComponent.h"
#include "Game/Entities/GameComponentTypes.h"
#include "Game/Medializers/EnvironmentFader.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/World/Level/LevelTilemap.h"
#include "Physics/CountingAllocator.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace
{
	using namespace vek;

	constexpr float StepTime = 1.0f / 60.0f;
	constexpr int32_t InView = 500;

	// A 400 × 60 tile level whose camera shows its top-left 1280 × 720 units,
	// with the program's simulator collection over it and entities that each
	// cover a texture area: InView of them on screen, the rest spread over
	// the far part of the level.
	struct Level
	{
		explicit Level(int32_t entityCount)
		{
			static const bool registered = [] {
				ECComponentType::ResetRegistration();
				RegisterGameComponentTypes();
				ECComponentType::FinalizeRegistration();
				return true;
			}();
			(void)registered;
			Constants::Current = &constants;

			world = std::make_unique<GameWorld>(system, fader);
			LevelState& level = world->levelState;
			auto layer = std::make_shared<TilemapLayer>();
			layer->width = 400;
			layer->height = 60;
			level.level.layers.push_back(layer);
			level.level.foregroundIndex = 0;
			level.level.definition = &definition;
			level.tileFlags.Resize({400, 60});
			level.camera.visibleWorldRect = {0.0f, 0.0f, 1280.0f, 720.0f};
			collection = std::make_unique<SimulatorCollection>(*world);

			auto area = std::make_shared<CellComponentDefinition>();
			area->filter = CollisionType::Texture;
			area->bounds = {0.0f, 0.0f, 40.0f, 40.0f};
			type.name = InternString("bench_area");
			type.components.Set(0);
			type.components.Set(CellComponent::ComponentTypeIndex);
			type.records.push_back({CellComponent::ComponentTypeIndex, area});

			EntitySystem& entities = level.entitySystem;
			for (int32_t i = 0; i < entityCount; ++i)
			{
				Entity& entity = *entities.CreateComponents(++entities.lastId, type);
				if (i < InView)
					entity.position = {float(i % 25) * 48.0f, float(i / 25) * 34.0f};
				else
					entity.position = {6000.0f + float(i % 100) * 400.0f, float(i / 100 % 60) * 110.0f};
				entity.bounds = area->bounds;
				entity.spawnState = 1;
				entities.FireComponentsAdded(entity);
				entity.spawnState = 3;
			}
		}

		~Level()
		{
			collection.reset();
			world.reset();
			Constants::Current = nullptr;
		}

		void Update()
		{
			totalTime += StepTime;
			const UpdateContext step{StepTime, totalTime};
			collection->Update(step, step);
		}

		Constants constants;
		LevelDefinition definition;
		SystemComponents system;
		EnvironmentFader fader;
		EntityDefinition type;
		std::unique_ptr<GameWorld> world;
		std::unique_ptr<SimulatorCollection> collection;
		double totalTime = 0.0;
	};

	// A few hundred steps first, so that the lists have grown to their size.
	// "allocs" counts per step.
	void Run(benchmark::State& state, int32_t entityCount)
	{
		Level level(entityCount);
		for (int i = 0; i < 300; ++i)
			level.Update();
		const int64_t allocationsBefore = bench::AllocationCount();
		for (auto _ : state)
			level.Update();
		state.counters["allocs"] =
			double(bench::AllocationCount() - allocationsBefore) / double(state.iterations());
		state.counters["listed"] = double(level.world->levelState.updateList->Size());
	}

	// One fixed step of the collection over 5,000 entities of which 500 are in
	// view. Goal: within 1.5 times the same step over the 500 alone
	// ("inview"), since the update list costs what is near the camera, and
	// "allocs" 0 once warm.
	void CollectionStep5000(benchmark::State& state)
	{
		Run(state, 5000);
	}
	BENCHMARK(CollectionStep5000)->Name("SimulatorCollectionUpdate/5000/ours")->Unit(benchmark::kMicrosecond);

	void CollectionStep500(benchmark::State& state)
	{
		Run(state, InView);
	}
	BENCHMARK(CollectionStep500)->Name("SimulatorCollectionUpdate/5000/inview<=1.5")->Unit(benchmark::kMicrosecond);
}
