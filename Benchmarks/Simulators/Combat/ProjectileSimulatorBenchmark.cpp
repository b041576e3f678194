#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Definitions/ProjectileComponentDefinition.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Simulators/Combat/ProjectileSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Physics/CountingAllocator.h"
#include "Simulators/SimulatorBenchLevel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace
{
	using namespace vek;

	constexpr float FrameTime = 1.0f / 60.0f;
	constexpr int32_t Tiles = 40;

	// An open level with the player in the middle and the given number of
	// seeking, steering, spinning projectiles around it, each drawn towards
	// the player with a damped seek point. Only the projectile update runs:
	// nothing moves the bodies, so every frame does the whole seek again.
	struct Level
	{
		explicit Level(int32_t count) : base(Tiles, Tiles, 0.0f, [](ByteGrid&) {})
		{
			auto body = std::make_shared<PhysicsComponentDefinition>();
			body->collisionType = CollisionType::Actor;
			body->collideWith = CollisionType::Hard;
			body->bounds = {-20.0f, -80.0f, 40.0f, 80.0f};
			hero.name = InternString("bench_hero");
			hero.components.Set(0);
			hero.components.Set(PhysicsComponent::ComponentTypeIndex);
			hero.records.push_back({PhysicsComponent::ComponentTypeIndex, body});
			const float middle = float(Tiles) * 60.0f;
			world().levelState.playerId = base.Spawn(hero, {middle, middle}, body->bounds).id;

			auto shotBody = std::make_shared<PhysicsComponentDefinition>();
			shotBody->collisionType = CollisionType::Projectile;
			shotBody->collideWith = CollisionType::Hard;
			shotBody->bounds = {-5.0f, -5.0f, 10.0f, 10.0f};
			auto shot = std::make_shared<ProjectileComponentDefinition>();
			shot->targetSeeking = true;
			shot->instant = false;
			shot->seekSpeed = 4.0f;
			shot->acceleration = 600.0f;
			shot->deceleration = 200.0f;
			shot->maxSpeed = 500.0f;
			shot->turnThreshold = 0.05f;
			shot->ignoreSelfTime = 0.5f;
			arrow.name = InternString("bench_seeker");
			arrow.components.Set(0);
			arrow.components.Set(PhysicsComponent::ComponentTypeIndex);
			arrow.components.Set(ProjectileComponent::ComponentTypeIndex);
			arrow.records.push_back({PhysicsComponent::ComponentTypeIndex, shotBody});
			arrow.records.push_back({ProjectileComponent::ComponentTypeIndex, shot});

			for (int32_t i = 0; i < count; ++i)
			{
				// Rings around the player, far enough that none arrives.
				const float angle = float(i) * 0.61803f * 6.2831853f;
				const float radius = 800.0f + float(i % 7) * 100.0f;
				const fpVector2 at{middle + radius * std::cos(angle), middle + radius * std::sin(angle)};
				Entity& e = base.Spawn(arrow, at, shotBody->bounds);
				e.direction = {std::cos(angle + 1.5f), std::sin(angle + 1.5f)};
				ProjectileComponent& p = *e.GetComponentIfPresent<ProjectileComponent>();
				p.seekTarget = world().levelState.playerId;
				p.seekPosition = at;
				p.lastPosition = at;
				p.spin = 0.0f;
			}
			world().levelState.updateList = world().levelState.entitySystem.GetAll<Entity>();
		}

		GameWorld& world() { return *base.world; }
		void Update() { base.collection->GetProjectileSimulator().Update(UpdateContext{FrameTime, 0.0}); }

		bench::SeededRandom random;
		bench::SimulatorBenchLevel base;
		EntityDefinition hero;
		EntityDefinition arrow;
	};

	// One second of flight first; "allocs" counts per frame and should stay 0.
	void Run(benchmark::State& state, int32_t count)
	{
		Level level(count);
		for (int i = 0; i < 60; ++i)
			level.Update();
		const int64_t allocationsBefore = bench::AllocationCount();
		for (auto _ : state)
			level.Update();
		state.counters["allocs"] = double(bench::AllocationCount() - allocationsBefore) / double(state.iterations());
		state.SetItemsProcessed(state.iterations() * count);
	}

	// The projectile update of 500 seekers. Goal: within 12 times the same
	// update of 50, with no allocation in steady state.
	void Seekers500(benchmark::State& state)
	{
		Run(state, 500);
	}
	BENCHMARK(Seekers500)->Name("ProjectileSimulatorUpdate/500/ours")->Unit(benchmark::kMicrosecond);

	void Seekers50(benchmark::State& state)
	{
		Run(state, 50);
	}
	BENCHMARK(Seekers50)->Name("ProjectileSimulatorUpdate/500/seekers50<=12")->Unit(benchmark::kMicrosecond);
}
