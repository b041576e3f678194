#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Definitions/LightComponentDefinition.h"
#include "Game/Entities/LightComponent.h"
#include "Game/Simulators/Presentation/LightSimulator.h"
#include "Simulators/SimulatorBenchLevel.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace
{
	using namespace vek;

	constexpr float StepTime = 1.0f / 60.0f;

	// A 100 × 60 tile level with the count of lights spread over it, every
	// third one hidden in the fog, every fifth switched off, all dying down
	// over a second, and the update list holding every entity.
	struct LightLevel
	{
		explicit LightLevel(int32_t count)
			: level(100, 60, 1000.0f, [](ByteGrid& flags) {
				  flags.Resize({100, 60});
				  // Seen through the fog in a checkerboard, hidden rows here and there.
				  for (int32_t y = 0; y < 60; ++y)
					  for (int32_t x = 0; x < 100; ++x)
						  flags.GetCells()[std::size_t(y) * 100u + std::size_t(x)] =
							  uint8_t(((x + y) % 2 == 0 ? 0x02 : 0x00) | (y % 7 == 0 ? 0x04 : 0x00));
			  })
		{
			level.constants.lightUpSpeed = 0.5f;
			auto record = std::make_shared<LightComponentDefinition>();
			record->dieDownTime = 1.0f;
			type.name = InternString("bench_light");
			type.components.Set(0);
			type.components.Set(LightComponent::ComponentTypeIndex);
			type.records.push_back({LightComponent::ComponentTypeIndex, record});
			EntitySystem& entities = level.world->levelState.entitySystem;
			for (int32_t i = 0; i < count; ++i)
			{
				Entity& entity = *entities.CreateComponents(++entities.lastId, type);
				entity.position = {float((i * 37) % 12000), float((i * 53) % 7200)};
				entity.bounds = {-20.0f, -20.0f, 40.0f, 40.0f};
				entities.FireComponentsAdded(entity);
				auto& light = *entity.GetComponentIfPresent<LightComponent>();
				light.hideLightInFoW = i % 3 == 0;
				light.on = i % 5 != 0;
			}
			level.world->levelState.updateList = entities.GetAll<Entity>();
		}

		bench::SimulatorBenchLevel level;
		EntityDefinition type;
		LightSimulator lights{*level.collection, *level.world};
	};

	// One second pass over 1,000 lights. Goal: within 2 times ten passes over
	// 100 lights, since the cost of a light does not grow with their number.
	void UpdateLevels1000(benchmark::State& state)
	{
		LightLevel lights(1000);
		for (auto _ : state)
			lights.lights.UpdateLevels(StepTime);
	}
	BENCHMARK(UpdateLevels1000)->Name("LightSimulatorUpdateLevels/1000/ours")->Unit(benchmark::kMicrosecond);

	void UpdateLevels100TenTimes(benchmark::State& state)
	{
		LightLevel lights(100);
		for (auto _ : state)
			for (int i = 0; i < 10; ++i)
				lights.lights.UpdateLevels(StepTime);
	}
	BENCHMARK(UpdateLevels100TenTimes)
		->Name("LightSimulatorUpdateLevels/1000/tenTimes100<=2")
		->Unit(benchmark::kMicrosecond);
}
