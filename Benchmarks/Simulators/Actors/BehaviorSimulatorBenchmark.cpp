#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/Shared/StringPool.h"
#include "Game/BehaviorNodes/BehaviorNodeRegistration.h"
#include "Game/Definitions/BehaviorDefinition.h"
#include "Game/Entities/BehaviorComponent.h"
#include "Game/Simulators/Actors/BehaviorSimulator.h"
#include "Physics/CountingAllocator.h"
#include "Simulators/SimulatorBenchLevel.h"
#include "VekPaths.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdint>
#include <memory>
#include <stdexcept>

namespace
{
	using namespace vek;

	constexpr float StepTime = 1.0f / 60.0f;
	constexpr uint32_t HurtEvent = 4;

	// The count of entities running the sample guard of the test data, one in
	// seven hit every 20 updates, so that handlers run among the main
	// programs.
	struct BehaviorLevel
	{
		explicit BehaviorLevel(int32_t count)
		{
			RegisterBehaviorNodes();
			pugi::xml_document document;
			if (!document.load_file(VEK_TEST_DATA_DIR "/Behaviors/sample_behaviors.xml"))
				throw std::runtime_error("no sample behaviours");
			auto record = std::make_shared<BehaviorDefinition>();
			record->name = InternString("sample_guard");
			record->Parse(document.document_element().child("Behavior"));
			type.name = InternString("bench_guard");
			type.components.Set(0);
			type.components.Set(BehaviorComponent::ComponentTypeIndex);
			type.records.push_back({BehaviorComponent::ComponentTypeIndex, record});
			for (int32_t i = 0; i < count; ++i)
				level.Spawn(type, {float(i % 100) * 120.0f, float(i / 100) * 120.0f}, {0.0f, 0.0f, 60.0f, 60.0f});
		}

		void Update()
		{
			if (++updates % 20 == 0)
				for (EntityId id = 1; id <= level.world->levelState.entitySystem.lastId; id += 7)
					level.collection->GetBehaviorSimulator().RaiseEvents(id, HurtEvent);
			level.collection->GetBehaviorSimulator().Update(UpdateContext{StepTime, 0.0});
		}

		bench::SeededRandom random;
		bench::SimulatorBenchLevel level{100, 20, 1000.0f, [](ByteGrid& flags) { flags.Resize({100, 20}); }};
		EntityDefinition type;
		int64_t updates = 0;
	};

	// A few hundred updates first, so that the lists have grown to their
	// size. "allocs" counts per update.
	void Run(benchmark::State& state, int32_t count)
	{
		BehaviorLevel level(count);
		for (int i = 0; i < 300; ++i)
			level.Update();
		const int64_t allocationsBefore = bench::AllocationCount();
		for (auto _ : state)
			level.Update();
		state.counters["allocs"] = double(bench::AllocationCount() - allocationsBefore) / double(state.iterations());
	}

	// One behaviour update of 1,000 guards. Goal: within 12 times the update
	// of 100, since a behaviour costs the same however many run beside it,
	// and "allocs" 0 once warm.
	void Update1000(benchmark::State& state) { Run(state, 1000); }
	BENCHMARK(Update1000)->Name("BehaviorSimulatorUpdate/1000/ours")->Unit(benchmark::kMicrosecond);

	void Update100(benchmark::State& state) { Run(state, 100); }
	BENCHMARK(Update100)->Name("BehaviorSimulatorUpdate/1000/entities100<=12")->Unit(benchmark::kMicrosecond);
}
