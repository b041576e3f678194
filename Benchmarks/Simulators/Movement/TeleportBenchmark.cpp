/*
 * Times MovementSimulator::Teleport for one actor whose range of destinations surrounds the
 * player. The level object lays the tiles, describes both entity types in code and spawns them,
 * the player first, then keeps a pointer to the actor's teleport component. The timed loop clears
 * that component's cooldown and teleports again, so the setup stays outside the measurement. Two
 * range widths show how the cost grows with the scanned area.
 */
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Log.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Definitions/TeleportComponentDefinition.h"
#include "Game/Definitions/VisualEffectComponentDefinition.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/TeleportComponent.h"
#include "Game/Entities/VisualEffectComponent.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Simulators/SimulatorBenchLevel.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace
{
	using namespace vek;

	constexpr int32_t Tiles = 60;

	// A 60 × 60 tile level with a floor every third row, broken every
	// seventh column, the player in its middle and one teleporting actor:
	// a random teleport scans the tiles of its range around the player.
	struct TeleportLevel
	{
		explicit TeleportLevel(float rangeTiles)
			: base(Tiles, Tiles, 1000.0f, [](ByteGrid& tiles) {
				  tiles.Resize({Tiles, Tiles});
				  // Floors lie in rows 2, 5, 8 and on to 59, with two open rows above each one;
				  // columns 3, 10, 17 and so on stay open in the floors too.
				  for (int32_t y = 2; y < Tiles; y += 3)
					  for (int32_t x = 0; x < Tiles; ++x)
						  if (x % 7 != 3)
							  tiles.GetCells()[std::size_t(x) + std::size_t(y) * std::size_t(Tiles)] = 0x01;
			  })
		{
			auto body = std::make_shared<PhysicsComponentDefinition>();
			body->collisionType = CollisionType::Actor;
			body->bounds = {-20.0f, -80.0f, 40.0f, 80.0f};
			body->gravityMultiplier = 0.0f;
			// The range reaches to either side of the player, so half the width is stored: 20
			// tiles become 1200 units, ten tiles of 120 each way.
			tuning->rangeMax = {rangeTiles * 60.0f, rangeTiles * 60.0f};
			tuning->rangeMin = {240.0f, 240.0f};

			player.name = InternString("bench_player");
			player.components.Set(0);
			player.components.Set(PhysicsComponent::ComponentTypeIndex);
			player.records.push_back({PhysicsComponent::ComponentTypeIndex, body});
			actor.name = InternString("bench_teleporter");
			actor.components.Set(0);
			actor.components.Set(PhysicsComponent::ComponentTypeIndex);
			actor.components.Set(VisualEffectComponent::ComponentTypeIndex);
			actor.components.Set(TeleportComponent::ComponentTypeIndex);
			actor.records.push_back({PhysicsComponent::ComponentTypeIndex, body});
			actor.records.push_back(
				{VisualEffectComponent::ComponentTypeIndex, std::make_shared<VisualEffectComponentDefinition>()});
			actor.records.push_back({TeleportComponent::ComponentTypeIndex, tuning});

			LevelState& level = base.world->levelState;
			// Half of 60 tiles of 120 units is 3600, so even the 40 tile range, 2400 units each
			// way, stays inside the level.
			level.playerId = Add(player, {Tiles * 60.0f, Tiles * 60.0f}).id;
			teleport = Add(actor, {600.0f, 600.0f}).GetComponentIfPresent<TeleportComponent>();
		}

		Entity& Add(const EntityDefinition& type, const fpVector2& position)
		{
			return base.Spawn(type, position, {-20.0f, -80.0f, 40.0f, 80.0f});
		}

		// Declared ahead of base, so it is constructed before the world and destroyed after it.
		bench::SeededRandom seeded;
		std::shared_ptr<TeleportComponentDefinition> tuning = std::make_shared<TeleportComponentDefinition>();
		bench::SimulatorBenchLevel base;
		EntityDefinition player;
		EntityDefinition actor;
		TeleportComponent* teleport = nullptr;
	};

	// The range's full width in tiles is the argument: 20 and 40.
	void BM_RandomTeleport(benchmark::State& state)
	{
		TeleportLevel level(float(state.range(0)));
		MovementSimulator& movement = level.base.collection->GetMovementSimulator();
		for (auto _ : state)
		{
			// Cleared before each call so that no cooldown left from the previous iteration can
			// decide the result.
			level.teleport->cooldownLeft = 0.0f;
			benchmark::DoNotOptimize(movement.Teleport(*level.teleport));
		}
	}
	BENCHMARK(BM_RandomTeleport)->Arg(20)->Arg(40);
}
