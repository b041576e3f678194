#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Random.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/MovementComponentDefinition.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Definitions/PushComponentDefinition.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PushComponent.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/Physics/PhysicsSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Physics/CountingAllocator.h"
#include "Simulators/SimulatorBenchLevel.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
	using namespace vek;

	constexpr float FrameTime = 1.0f / 60.0f;
	constexpr int32_t TilesWide = 200;
	constexpr int32_t TilesHigh = 20;

	// A long flat floor in a game world with the program's simulator
	// collection, and entities of one type spread along it.
	struct FloorLevel
	{
		FloorLevel()
			: seeded(SeedRandom(random)),
			  base(TilesWide, TilesHigh, 1500.0f,
				  [](ByteGrid& tiles) {
					  tiles.Resize({TilesWide, TilesHigh});
					  for (int32_t x = 0; x < TilesWide; ++x)
						  tiles.GetCells()[std::size_t(x) + std::size_t(TilesHigh - 1) * std::size_t(TilesWide)] = 0x01;
				  }),
			  world(base.world), collection(base.collection)
		{
		}
		~FloorLevel() { SetGlobalRandom(nullptr); }
		FloorLevel(const FloorLevel&) = delete;
		FloorLevel& operator=(const FloorLevel&) = delete;

		// count entities of the type, evenly apart on the floor, their
		// components T; the level's update list holds them all.
		template<class T>
		std::vector<T*> Spread(int32_t count, const fpRect& bounds)
		{
			LevelState& level = world->levelState;
			EntitySystem& entities = level.entitySystem;
			std::vector<T*> spread;
			const float spacing = (TilesWide - 2) * 120.0f / float(count);
			for (int32_t i = 0; i < count; ++i)
			{
				Entity& entity = *entities.CreateComponents(++entities.lastId, type);
				entity.position = {120.0f + spacing * (float(i) + 0.5f), (TilesHigh - 1) * 120.0f};
				entity.bounds = bounds;
				entity.spawnState = 1;
				entities.FireComponentsAdded(entity);
				entity.spawnState = 3;
				spread.push_back(entity.GetComponentIfPresent<T>());
			}
			level.updateList = entities.GetAll<Entity>();
			return spread;
		}

		// The components draw their start timers from the program's generator.
		static bool SeedRandom(Random& generator)
		{
			SetGlobalRandom(&generator);
			return true;
		}
		Random random{4711};
		bool seeded;
		bench::SimulatorBenchLevel base;
		std::unique_ptr<GameWorld>& world;
		std::unique_ptr<SimulatorCollection>& collection;
		EntityDefinition type;
		int64_t frame = 0;
		double totalTime = 0.0;
	};

	// Walking actors, each turning round every two seconds, a few frames
	// apart: the movement simulator's two passes alone, the physics steps
	// between them left out.
	struct WalkerLevel : FloorLevel
	{
		explicit WalkerLevel(int32_t actors)
		{
			auto body = std::make_shared<PhysicsComponentDefinition>();
			body->collisionType = CollisionType::Actor;
			body->collideWith = CollisionType::Hard;
			body->bounds = {-20.0f, -80.0f, 40.0f, 80.0f};
			auto walker = std::make_shared<MovementComponentDefinition>();
			walker->walkAcceleration = 2000.0f;
			walker->walkSpeed = 200.0f;
			walker->maxRunSpeed = 400.0f;
			walker->runSpeedDeceleration = 300.0f;
			walker->jumpSpeed = 600.0f;
			walker->checkOnGround = true;
			walker->checkEdgeTimer = 0.5f;
			type.name = InternString("bench_walker");
			type.components.Set(0);
			type.components.Set(PhysicsComponent::ComponentTypeIndex);
			type.components.Set(MovementComponent::ComponentTypeIndex);
			type.records.push_back({PhysicsComponent::ComponentTypeIndex, body});
			type.records.push_back({MovementComponent::ComponentTypeIndex, walker});
			walkers = Spread<MovementComponent>(actors, body->bounds);
			for (MovementComponent* movement : walkers)
				movement->onGround = true;
		}

		void Frame()
		{
			++frame;
			totalTime += FrameTime;
			for (std::size_t i = 0; i < walkers.size(); ++i)
			{
				MovementComponent& movement = *walkers[i];
				movement.moveInput = {((frame + int64_t(i) * 7) / 120) % 2 == 0 ? 1 : -1, 0};
				movement.onGround = true;
			}
			const UpdateContext time{FrameTime, totalTime};
			MovementSimulator& movement = collection->GetMovementSimulator();
			movement.Update(time);
			movement.PostPhysicsUpdate(time);
		}

		std::vector<MovementComponent*> walkers;
	};

	// Push blocks sliding along the floor, each turning round every two
	// seconds: the movement simulator's Update, whose only work here is the
	// push-block pass (its probes, barriers and velocities).
	struct PushBlockLevel : FloorLevel
	{
		explicit PushBlockLevel(int32_t count)
		{
			auto body = std::make_shared<PhysicsComponentDefinition>();
			body->collisionType = CollisionType::Block;
			body->collideWith = CollisionType::Hard;
			body->bounds = {-60.0f, -120.0f, 120.0f, 120.0f};
			body->gravityMultiplier = 0.0f;
			auto push = std::make_shared<PushComponentDefinition>();
			push->velocity = {300.0f, 600.0f};
			push->easeBackVelocity = {2.0f, 0.0f};
			type.name = InternString("bench_push_block");
			type.components.Set(0);
			type.components.Set(PhysicsComponent::ComponentTypeIndex);
			type.components.Set(PushComponent::ComponentTypeIndex);
			type.records.push_back({PhysicsComponent::ComponentTypeIndex, body});
			type.records.push_back({PushComponent::ComponentTypeIndex, push});
			blocks = Spread<PushComponent>(count, body->bounds);
			for (PushComponent* block : blocks)
				block->grounded = true;
		}

		void Frame()
		{
			++frame;
			totalTime += FrameTime;
			for (std::size_t i = 0; i < blocks.size(); ++i)
				blocks[i]->moveDirection = {((frame + int64_t(i) * 7) / 120) % 2 == 0 ? 1 : -1, 0};
			collection->GetMovementSimulator().Update(UpdateContext{FrameTime, totalTime});
		}

		std::vector<PushComponent*> blocks;
	};

	// A few seconds first, so that the pooled lists have grown. "allocs"
	// counts per frame and should be 0. Each measured iteration runs
	// `frames` frames of a level of `count` entities, so that the 100
	// entities' frame ("ours") can be held to at most 1.5 times ten frames of
	// the 10 entities' level ("tenTimes10").
	template<class Level>
	void MeasureFrames(benchmark::State& state, int32_t count, int frames)
	{
		Level level(count);
		for (int i = 0; i < 300; ++i)
			level.Frame();
		const int64_t allocationsBefore = bench::AllocationCount();
		for (auto _ : state)
			for (int i = 0; i < frames; ++i)
				level.Frame();
		state.counters["allocs"] =
			double(bench::AllocationCount() - allocationsBefore) / double(state.iterations() * frames);
		state.SetItemsProcessed(state.iterations() * frames * count);
	}

	template<class Level>
	void Register(const char* name)
	{
		const std::string prefix = name;
		benchmark::RegisterBenchmark((prefix + "/100/ours").c_str(),
			[](benchmark::State& state) { MeasureFrames<Level>(state, 100, 1); })
			->Unit(benchmark::kMicrosecond);
		benchmark::RegisterBenchmark((prefix + "/100/tenTimes10<=1.5").c_str(),
			[](benchmark::State& state) { MeasureFrames<Level>(state, 10, 10); })
			->Unit(benchmark::kMicrosecond);
	}

	const bool registered = [] {
		Register<WalkerLevel>("MovementSimulatorFrame/walkers");
		Register<PushBlockLevel>("MovementSimulatorPushBlocks/sliding");
		return true;
	}();
}
