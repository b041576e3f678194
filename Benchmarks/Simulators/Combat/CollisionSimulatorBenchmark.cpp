#include "Common/Engine/CellSystem.h"
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/ECComponentType.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/System/SystemComponents.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Entities/GameComponentTypes.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Medializers/EnvironmentFader.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Physics/PhysicsSystem.h"
#include "Game/Physics/Contact.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/World/Level/LevelTilemap.h"
#include "Physics/CountingAllocator.h"
#include "Physics/LedgeLevel.h"
#include "Simulators/SimulatorBenchLevel.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace
{
	using namespace vek;

	constexpr int32_t TilesWide = bench::LedgeLevel::TilesWide;
	constexpr int32_t TilesHigh = bench::LedgeLevel::TilesHigh;
	constexpr float FrameTime = 1.0f / 60.0f;
	constexpr int32_t Bodies = 1000;

	// The ledge level of the physics benchmarks with the program's simulator
	// collection over it, whose collision simulator hears every contact, and
	// 1,000 crates that fall, bounce and pile up on each other.
	struct Level
	{
		Level()
			: base(TilesWide, TilesHigh, 1500.0f, [this](ByteGrid& tiles) { layout.emplace(tiles); }),
			  world(base.world)
		{
			LevelState& level = world->levelState;
			auto body = std::make_shared<PhysicsComponentDefinition>();
			body->collisionType = CollisionType::Block;
			body->collideWith = CollisionType::Block | CollisionType::Tilemap | CollisionType::WorldBounds;
			body->bounds = {0.0f, 0.0f, 60.0f, 60.0f};
			body->pushPriority = {1, 1};
			body->bounce = 0.3f;
			body->groundFriction = 0.2f;
			crate.name = InternString("bench_crate");
			crate.components.Set(0);
			crate.components.Set(PhysicsComponent::ComponentTypeIndex);
			crate.records.push_back({PhysicsComponent::ComponentTypeIndex, body});

			EntitySystem& entities = level.entitySystem;
			layout->PlaceBodies(Bodies, [&](const fpVector2& position, const fpVector2& velocity) {
				Entity& entity = *entities.CreateComponents(++entities.lastId, crate);
				entity.position = position;
				entity.bounds = body->bounds;
				entity.spawnState = 1;
				entities.FireComponentsAdded(entity);
				entity.spawnState = 3;
				PhysicsComponent& physics = *entity.GetComponentIfPresent<PhysicsComponent>();
				physics.motion.velocity = velocity;
				components.push_back(&physics);
			});
		}

		void Step()
		{
			PhysicsSystem& physics = *world->levelState.physicsSystem;
			for (PhysicsComponent* component : components)
				physics.StepObject(*component->physicalObject, FrameTime);
		}

		// Filled by the base's construction, before the physics world.
		std::optional<bench::LedgeLevel> layout;
		bench::SimulatorBenchLevel base;
		std::unique_ptr<GameWorld>& world;
		EntityDefinition crate;
		std::vector<PhysicsComponent*> components;
	};

	// Twenty seconds of play first, so that the crates rest in piles and
	// every step is full of contacts. "allocs" counts per step.
	void Run(benchmark::State& state, bool emptyHandler)
	{
		Level level;
		if (emptyHandler)
			level.world->levelState.physicsSystem->SetContactCallback([](Contact&) {});
		for (int i = 0; i < 1200; ++i)
			level.Step();
		const int64_t allocationsBefore = bench::AllocationCount();
		for (auto _ : state)
			level.Step();
		state.counters["allocs"] = double(bench::AllocationCount() - allocationsBefore) / double(state.iterations());
		state.SetItemsProcessed(state.iterations() * Bodies);
	}

	// One physics step of 1,000 crates with the game's contact rules. Goal:
	// within 2 times the same step with a handler that does nothing ("empty").
	void CollisionStep(benchmark::State& state)
	{
		Run(state, false);
	}
	BENCHMARK(CollisionStep)->Name("CollisionStep/1000/ours")->Unit(benchmark::kMicrosecond);

	void EmptyHandlerStep(benchmark::State& state)
	{
		Run(state, true);
	}
	BENCHMARK(EmptyHandlerStep)->Name("CollisionStep/1000/empty<=2")->Unit(benchmark::kMicrosecond);
}
