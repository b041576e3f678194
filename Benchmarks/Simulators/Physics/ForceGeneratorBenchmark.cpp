#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/ForceGeneratorComponentDefinition.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Entities/ForceGeneratorComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Simulators/SimulatorBenchLevel.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace
{
	using namespace vek;

	constexpr float StepTime = 1.0f / 60.0f;
	constexpr int32_t BodiesPerField = 50;

	// A 100 × 60 tile level without gravity holding one field per 50 bodies:
	// each field blows right, 4 tiles wide and 10 long with a linear falloff
	// and a speed limit, and its bodies stand spread along it. Bodies keep
	// their places (the pass only changes velocities), so every pass does the
	// same work.
	struct FieldLevel
	{
		explicit FieldLevel(int32_t bodies)
			: level(100, 60, 0.0f, [](ByteGrid& flags) { flags.Resize({100, 60}); })
		{
			auto field = std::make_shared<ForceGeneratorComponentDefinition>();
			field->force = {600.0f, 600.0f};
			field->velocityMax = {500.0f, 500.0f};
			field->falloffCurve = MathTools::Linear;
			field->fixedDirection = {1.0f, 0.0f};
			generatorType.name = InternString("bench_fan");
			generatorType.components.Set(0);
			generatorType.components.Set(ForceGeneratorComponent::ComponentTypeIndex);
			generatorType.records.push_back({ForceGeneratorComponent::ComponentTypeIndex, field});

			auto body = std::make_shared<PhysicsComponentDefinition>();
			body->collisionType = CollisionType::Actor;
			body->bounds = {-20.0f, -20.0f, 40.0f, 40.0f};
			bodyType.name = InternString("bench_leaf");
			bodyType.components.Set(0);
			bodyType.components.Set(PhysicsComponent::ComponentTypeIndex);
			bodyType.records.push_back({PhysicsComponent::ComponentTypeIndex, body});

			// Four fields to a row, five rows: twenty fields for 1,000 bodies.
			for (int32_t i = 0; i < bodies / BodiesPerField; ++i)
			{
				const fpVector2 origin{240.0f + float(i % 4) * 2880.0f, 600.0f + float(i / 4) * 1320.0f};
				Entity& fan = level.Spawn(generatorType, origin, {});
				auto& generator = *fan.GetComponentIfPresent<ForceGeneratorComponent>();
				generator.width = 480.0f;
				generator.falloffEnd = 1200.0f;
				for (int32_t j = 0; j < BodiesPerField; ++j)
				{
					const fpVector2 at{origin.x + 10.0f + float(j % 25) * 46.0f, origin.y + float(j / 25) * 100.0f - 50.0f};
					level.Spawn(bodyType, at, body->bounds);
				}
			}
			level.world->levelState.updateList = level.world->levelState.entitySystem.GetAll<Entity>();
		}

		void Pass() { level.collection->GetPhysicsSimulator().UpdateForceGenerators(StepTime); }

		bench::SimulatorBenchLevel level;
		EntityDefinition generatorType;
		EntityDefinition bodyType;
	};

	// The physics simulator's force-generator pass over 1,000 bodies in 20
	// fields. Goal: within 2 times ten passes over 100 bodies in 2 fields,
	// since a field's cost follows the bodies in it, not the level's count.
	void ForceGeneratorPass1000(benchmark::State& state)
	{
		FieldLevel fields(1000);
		for (auto _ : state)
			fields.Pass();
		state.SetItemsProcessed(state.iterations() * 1000);
	}
	BENCHMARK(ForceGeneratorPass1000)->Name("ForceGeneratorPass/1000/ours")->Unit(benchmark::kMicrosecond);

	void ForceGeneratorPass100TenTimes(benchmark::State& state)
	{
		FieldLevel fields(100);
		for (auto _ : state)
			for (int i = 0; i < 10; ++i)
				fields.Pass();
		state.SetItemsProcessed(state.iterations() * 1000);
	}
	BENCHMARK(ForceGeneratorPass100TenTimes)
		->Name("ForceGeneratorPass/1000/tenTimes100<=2")
		->Unit(benchmark::kMicrosecond);
}
