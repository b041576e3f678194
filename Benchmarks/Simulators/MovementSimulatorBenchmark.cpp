/*
 * Times two parts of the movement simulator, the walkers' passes and the push-block pass, each on
 * a flat floor with 10 or 100 entities. Each level type builds the world, spawns its entities and
 * keeps pointers to their components; its Frame writes fresh input into them and calls the
 * simulator directly, without a physics step. The benchmarks run 300 frames before they measure,
 * then report allocations per frame and entities per second. Both level types install their own
 * generator as the global one and clear it when destroyed, so their lifetimes must not overlap.
 */
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Random.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/MovementComponentDefinition.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Definitions/PushComponentDefinition.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PushComponent.h"
#include "Game/GameWorld.h"
#include "Game/Simulators/MovementSimulator.h"
#include "Game/Simulators/PhysicsSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Physics/CountingAllocator.h"
#include "SimulatorBenchLevel.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace
{
	using namespace vek;

	constexpr float FrameTime = 1.0f / 60.0f;
	constexpr int32_t TilesWide = 200;
	constexpr int32_t TilesHigh = 20;

	// A long flat floor with walking actors spread over it, each turning
	// round at random, in a game world with the program's simulator
	// collection: the movement simulator's two passes alone, the physics
	// steps between them left out.
	struct WalkerLevel
	{
		// Runs before the members are destroyed, so the global pointer is cleared while random
		// still exists.
		~WalkerLevel() { SetGlobalRandom(nullptr); }
		// A copy would be wrong twice: the global generator points at this object's random, and
		// world and collection refer into this object's base.
		WalkerLevel(const WalkerLevel&) = delete;
		WalkerLevel& operator=(const WalkerLevel&) = delete;

		explicit WalkerLevel(int32_t actors)
			: seeded(SeedRandom(random)),
			  base(TilesWide, TilesHigh, 1500.0f,
				  [](ByteGrid& tiles) {
					  tiles.Resize({TilesWide, TilesHigh});
					  // Only the bottom row is filled: row-major indices 19 * 200 = 3800 to 3999.
					  for (int32_t x = 0; x < TilesWide; ++x)
						  tiles.GetCells()[std::size_t(x) + std::size_t(TilesHigh - 1) * std::size_t(TilesWide)] = 0x01;
				  }),
			  world(base.world), collection(base.collection)
		{
			LevelState& level = world->levelState;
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
			// The set bits and the records go together: physics and movement each get a bit and a
			// definition, while bit 0 has no record.
			type.components.Set(PhysicsComponent::ComponentTypeIndex);
			type.components.Set(MovementComponent::ComponentTypeIndex);
			type.records.push_back({PhysicsComponent::ComponentTypeIndex, body});
			type.records.push_back({MovementComponent::ComponentTypeIndex, walker});

			EntitySystem& entities = level.entitySystem;
			// One tile is kept free at each end and the rest shared evenly: 198 * 120 / 100 gives
			// 237.6 units for 100 walkers, with the first at 238.8 and the last at 23761.2.
			const float spacing = (TilesWide - 2) * 120.0f / float(actors);
			for (int32_t i = 0; i < actors; ++i)
			{
				Entity& entity = *entities.CreateComponents(++entities.lastId, type);
				// The y of 19 * 120 = 2280 is the top edge of the floor row; the bounds end at the
				// position itself, so the feet rest on the floor.
				entity.position = {120.0f + spacing * (float(i) + 0.5f), (TilesHigh - 1) * 120.0f};
				entity.bounds = body->bounds;
				// The state is 1 while the added notification runs and becomes 3 only afterwards.
				entity.spawnState = 1;
				entities.FireComponentsAdded(entity);
				entity.spawnState = 3;
				MovementComponent& movement = *entity.GetComponentIfPresent<MovementComponent>();
				movement.onGround = true;
				walkers.push_back(&movement);
			}
			level.updateList = entities.GetAll<Entity>();
		}

		void Frame()
		{
			++frame;
			totalTime += FrameTime;
			// Each walker turns round every two seconds, a few frames apart.
			for (std::size_t i = 0; i < walkers.size(); ++i)
			{
				MovementComponent& movement = *walkers[i];
				// The factor 7 staggers the turns: walker 0 first changes to -1 at frame 120,
				// walker 1 at frame 113, and walker 17 already starts with -1, so the turns do not
				// all fall in the same frame.
				movement.moveInput = {((frame + int64_t(i) * 7) / 120) % 2 == 0 ? 1 : -1, 0};
				// With no physics step to confirm the ground contact, it is set again before each
				// pair of passes.
				movement.onGround = true;
			}
			const UpdateContext time{FrameTime, totalTime};
			MovementSimulator& movement = collection->GetMovementSimulator();
			movement.Update(time);
			movement.PostPhysicsUpdate(time);
		}

		// The components draw their start timers from the program's generator.
		static bool SeedRandom(Random& generator)
		{
			SetGlobalRandom(&generator);
			return true;
		}
		// Member order matters: random must exist before seeded installs it, and both come before
		// base, so the generator is in place when the world and its components are built.
		Random random{4711};
		bool seeded;
		bench::SimulatorBenchLevel base;
		std::unique_ptr<GameWorld>& world;
		std::unique_ptr<SimulatorCollection>& collection;
		EntityDefinition type;
		std::vector<MovementComponent*> walkers;
		int64_t frame = 0;
		double totalTime = 0.0;
	};

	// A few seconds first, so that the pooled lists have grown. "allocs"
	// counts per frame and should be 0; the 100 walkers' frame should take
	// at most 2 times ten times the 10 walkers' one.
	void MovementSimulatorFrame(benchmark::State& state)
	{
		const int32_t actors = int32_t(state.range(0));
		WalkerLevel level(actors);
		// 300 frames are five seconds, enough for every walker to turn at least twice.
		for (int i = 0; i < 300; ++i)
			level.Frame();
		const int64_t allocationsBefore = bench::AllocationCount();
		for (auto _ : state)
			level.Frame();
		state.counters["allocs"] = double(bench::AllocationCount() - allocationsBefore) / double(state.iterations());
		state.SetItemsProcessed(state.iterations() * actors);
	}
	BENCHMARK(MovementSimulatorFrame)
		->Name("MovementSimulatorFrame/walkers")
		->Arg(10)
		->Arg(100)
		->Unit(benchmark::kMicrosecond);

	// Push blocks sliding along the floor, each turning round every two
	// seconds: the movement simulator's Update, whose only work here is the
	// push-block pass (its probes, barriers and velocities).
	struct PushBlockLevel
	{
		~PushBlockLevel() { SetGlobalRandom(nullptr); }
		PushBlockLevel(const PushBlockLevel&) = delete;
		PushBlockLevel& operator=(const PushBlockLevel&) = delete;

		explicit PushBlockLevel(int32_t count)
			: seeded(SeedRandom(random)),
			  base(TilesWide, TilesHigh, 1500.0f,
				  [](ByteGrid& tiles) {
					  tiles.Resize({TilesWide, TilesHigh});
					  for (int32_t x = 0; x < TilesWide; ++x)
						  tiles.GetCells()[std::size_t(x) + std::size_t(TilesHigh - 1) * std::size_t(TilesWide)] = 0x01;
				  }),
			  world(base.world), collection(base.collection)
		{
			LevelState& level = world->levelState;
			auto body = std::make_shared<PhysicsComponentDefinition>();
			body->collisionType = CollisionType::Block;
			body->collideWith = CollisionType::Hard;
			// One full tile, standing on the position: with 100 blocks the spacing of 237.6 leaves
			// gaps of 117.6 units.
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

			EntitySystem& entities = level.entitySystem;
			const float spacing = (TilesWide - 2) * 120.0f / float(count);
			for (int32_t i = 0; i < count; ++i)
			{
				Entity& entity = *entities.CreateComponents(++entities.lastId, type);
				entity.position = {120.0f + spacing * (float(i) + 0.5f), (TilesHigh - 1) * 120.0f};
				entity.bounds = body->bounds;
				entity.spawnState = 1;
				entities.FireComponentsAdded(entity);
				entity.spawnState = 3;
				PushComponent& block = *entity.GetComponentIfPresent<PushComponent>();
				// Set once here; Frame does not renew it as the walkers' level does with onGround.
				block.grounded = true;
				blocks.push_back(&block);
			}
			level.updateList = entities.GetAll<Entity>();
		}

		void Frame()
		{
			++frame;
			totalTime += FrameTime;
			for (std::size_t i = 0; i < blocks.size(); ++i)
				blocks[i]->moveDirection = {((frame + int64_t(i) * 7) / 120) % 2 == 0 ? 1 : -1, 0};
			collection->GetMovementSimulator().Update(UpdateContext{FrameTime, totalTime});
		}

		static bool SeedRandom(Random& generator)
		{
			SetGlobalRandom(&generator);
			return true;
		}
		// The same order rule as in WalkerLevel: the generator first, then its installation, then
		// base.
		Random random{4711};
		bool seeded;
		bench::SimulatorBenchLevel base;
		std::unique_ptr<GameWorld>& world;
		std::unique_ptr<SimulatorCollection>& collection;
		EntityDefinition type;
		std::vector<PushComponent*> blocks;
		int64_t frame = 0;
		double totalTime = 0.0;
	};

	// The 100 blocks' pass should take at most 2 times ten times the 10
	// blocks' one; "allocs" counts per frame and should be 0.
	void PushBlockPass(benchmark::State& state)
	{
		const int32_t count = int32_t(state.range(0));
		PushBlockLevel level(count);
		for (int i = 0; i < 300; ++i)
			level.Frame();
		const int64_t allocationsBefore = bench::AllocationCount();
		for (auto _ : state)
			level.Frame();
		state.counters["allocs"] = double(bench::AllocationCount() - allocationsBefore) / double(state.iterations());
		// Items are blocks, so the rates for 10 and 100 compare the cost per block directly.
		state.SetItemsProcessed(state.iterations() * count);
	}
	BENCHMARK(PushBlockPass)
		->Name("MovementSimulatorPushBlocks/sliding")
		->Arg(10)
		->Arg(100)
		->Unit(benchmark::kMicrosecond);
}
