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
#include "Game/Simulators/Physics/PhysicsSimulator.h"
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
	constexpr int32_t Bodies = 500;

	// A 200 x 150 tile level walled in, with scattered ledges, a game world
	// and the program's simulator collection over it, and 500 crates that
	// fall, bounce and pile up: the same level as the physics step's
	// benchmark, with entities and components in place of bare objects.
	struct Level
	{
		Level()
			: base(TilesWide, TilesHigh, 1500.0f, [this](ByteGrid& tiles) { layout.emplace(tiles); }),
			  world(base.world), collection(base.collection)
		{
			LevelState& level = world->levelState;

			auto body = std::make_shared<PhysicsComponentDefinition>();
			body->collisionType = CollisionType::Block;
			body->collideWith = CollisionType::Block | CollisionType::Tilemap | CollisionType::WorldBounds;
			body->bounds = {0.0f, 0.0f, 60.0f, 60.0f};
			body->sweepTest = true;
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
			level.updateList = entities.GetAll<Entity>();
		}

		void Update()
		{
			totalTime += FrameTime;
			collection->GetPhysicsSimulator().Update(UpdateContext{FrameTime, totalTime});
		}

		void StepOnly()
		{
			PhysicsSystem& physics = *world->levelState.physicsSystem;
			for (PhysicsComponent* component : components)
				physics.StepObject(*component->physicalObject, FrameTime);
		}

		// Filled by the base's construction, before the physics world.
		std::optional<bench::LedgeLevel> layout;
		bench::SimulatorBenchLevel base;
		std::unique_ptr<GameWorld>& world;
		std::unique_ptr<SimulatorCollection>& collection;
		EntityDefinition crate;
		std::vector<PhysicsComponent*> components;
		double totalTime = 0.0;
	};

	// Twenty seconds of play first: the crates have landed and piled up, and
	// the lists and cells have grown to their size. "allocs" counts per frame.
	template<class Frame>
	void Run(benchmark::State& state, Frame frame)
	{
		Level level;
		for (int i = 0; i < 1200; ++i)
			frame(level);
		const int64_t allocationsBefore = bench::AllocationCount();
		for (auto _ : state)
			frame(level);
		state.counters["allocs"] = double(bench::AllocationCount() - allocationsBefore) / double(state.iterations());
		state.SetItemsProcessed(state.iterations() * Bodies);
	}

	// The simulator's frame over 500 crates: the bodies' steps with all the
	// simulator does around them (update list, liquids, fall distance,
	// conveyors, force generators). Goal: within 2 times the physics steps alone ("stepobject"),
	// and "allocs" 0 once warm.
	void PhysicsSimulatorUpdate(benchmark::State& state)
	{
		Run(state, [](Level& level) { level.Update(); });
	}
	BENCHMARK(PhysicsSimulatorUpdate)->Name("PhysicsSimulatorUpdate/500/ours")->Unit(benchmark::kMicrosecond);

	// The same crates stepped by the physics system alone.
	void StepObjectAlone(benchmark::State& state)
	{
		Run(state, [](Level& level) { level.StepOnly(); });
	}
	BENCHMARK(StepObjectAlone)->Name("PhysicsSimulatorUpdate/500/stepobject<=2")->Unit(benchmark::kMicrosecond);
}
