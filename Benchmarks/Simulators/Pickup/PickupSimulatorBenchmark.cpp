#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/HealthComponentDefinition.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Definitions/PickupComponentDefinition.h"
#include "Game/Definitions/ResourceDefinition.h"
#include "Game/Definitions/UpgradeDefinition.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PickupComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Simulators/Pickup/PickupSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/State/Persistent.h"
#include "Simulators/SimulatorBenchLevel.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace
{
	using namespace vek;

	constexpr float FrameTime = 1.0f / 60.0f;
	constexpr int32_t Tiles = 60;
	constexpr float TileSize = 120.0f;
	// The player's centre stands in tile (30, 30) or (31, 30).
	constexpr int32_t PlayerTileX = 30;
	constexpr int32_t PlayerTileY = 30;

	// A pillar every fourth column of every third row: the pull's search
	// meets blocked tiles all around the player.
	bool IsPillar(int32_t x, int32_t y)
	{
		return x % 4 == 2 && y % 3 == 1;
	}

	// The backpack with the magnetic pull and an ore that stacks high enough
	// for every pickup, read once.
	void LoadPickupDefinitions()
	{
		static const bool loaded = [] {
			bench::LoadBenchQuests();
			bench::LoadBenchTables("vek_bench_pickups",
				{{&DefinitionTable<UpgradeDefinition>::Instance(),
					 R"(<UpgradeDefinitions>
						<Upgrade Name="backpack"><Tier><Value>4</Value></Tier></Upgrade>
						<Upgrade Name="backpack.magnetic_pull"><Tier><Value>1</Value></Tier></Upgrade>
						</UpgradeDefinitions>)"},
					{&DefinitionTable<ResourceDefinition>::Instance(),
						R"(<ResourceDefinitions><Resource Name="bench_ore"><MaxCountPerStack>500</MaxCountPerStack>
						</Resource></ResourceDefinitions>)"}});
			return true;
		}();
		(void)loaded;
	}

	// A 60 × 60 tile cave of pillars with the player in its middle and the
	// count of ores on free tiles within the pull's range around it, every
	// one waiting for the pull. The player steps between two tiles every
	// update, so that every update searches the distance map anew: the
	// search is the work all candidates share.
	struct PickupLevel
	{
		PickupLevel(const PickupLevel&) = delete;
		PickupLevel& operator=(const PickupLevel&) = delete;

		explicit PickupLevel(int32_t count)
			: base(Tiles, Tiles, 1000.0f, [](ByteGrid& tiles) {
				  tiles.Resize({Tiles, Tiles});
				  for (int32_t y = 0; y < Tiles; ++y)
					  for (int32_t x = 0; x < Tiles; ++x)
						  if (IsPillar(x, y))
							  tiles.GetCells()[std::size_t(x) + std::size_t(y) * std::size_t(Tiles)] = 0x01;
			  })
		{
			LoadPickupDefinitions();
			GameWorld& world = *base.world;
			base.constants.magneticPullRange = 1800.0f;
			world.persistent = std::make_shared<Persistent>();
			world.persistent->upgrades.tiers[InternString("backpack")] = 1;
			world.persistent->upgrades.tiers[InternString("backpack.magnetic_pull")] = 1;
			pickups.OnUpgradesChanged();

			auto playerBody = std::make_shared<PhysicsComponentDefinition>();
			playerBody->collisionType = CollisionType::Actor;
			playerBody->collideWith = CollisionType::Hard;
			playerBody->bounds = {-20.0f, -80.0f, 40.0f, 80.0f};
			playerBody->gravityMultiplier = 0.0f;
			Define(playerType, "bench_player",
				{{PhysicsComponent::ComponentTypeIndex, playerBody},
					{HealthComponent::ComponentTypeIndex, std::make_shared<HealthComponentDefinition>()},
					{PlayerComponent::ComponentTypeIndex, nullptr}});
			player = &base.Spawn(playerType, PlayerAt(0), playerBody->bounds);
			world.levelState.playerId = player->id;
			player->GetComponentIfPresent<HealthComponent>()->health = 5.0f;

			auto oreBody = std::make_shared<PhysicsComponentDefinition>();
			oreBody->collisionType = CollisionType::Actor;
			oreBody->collideWith = CollisionType::Hard;
			oreBody->bounds = {-10.0f, -10.0f, 20.0f, 20.0f};
			oreBody->gravityMultiplier = 0.0f;
			auto ore = std::make_shared<PickupComponentDefinition>();
			ore->resource = InternString("bench_ore");
			ore->velocityPullSpeedup = 400.0f;
			ore->timeUntilVelocityPull = 0.0f;
			Define(oreType, "bench_ore_pickup",
				{{PhysicsComponent::ComponentTypeIndex, oreBody}, {PickupComponent::ComponentTypeIndex, ore}});

			// The free tiles 3 to 13 tiles from the player, row by row; the
			// ores take evenly spaced ones among them, so that both counts
			// spread over the same ground.
			std::vector<fpVector2> free;
			for (int32_t y = PlayerTileY - 13; y <= PlayerTileY + 13; ++y)
				for (int32_t x = PlayerTileX - 13; x <= PlayerTileX + 13; ++x)
				{
					const int32_t dx = x - PlayerTileX;
					const int32_t dy = y - PlayerTileY;
					if (!IsPillar(x, y) && dx * dx + dy * dy >= 9 && dx * dx + dy * dy <= 169)
						free.push_back({(float(x) + 0.5f) * TileSize, (float(y) + 0.5f) * TileSize});
				}
			for (int32_t i = 0; i < count; ++i)
				base.Spawn(oreType, free[std::size_t(i) * free.size() / std::size_t(count)], oreBody->bounds);
			world.levelState.updateList = world.levelState.entitySystem.GetAll<Entity>();
		}

		static void Define(EntityDefinition& type, const char* name, const std::vector<ComponentRecord>& records)
		{
			type.name = InternString(name);
			type.components.Set(0);
			for (const ComponentRecord& record : records)
			{
				type.components.Set(record.type);
				type.records.push_back(record);
			}
		}

		// The player's feet, for its centre in the first or second tile.
		static fpVector2 PlayerAt(int64_t frame)
		{
			return {(float(PlayerTileX + int32_t(frame % 2)) + 0.5f) * TileSize, (float(PlayerTileY) + 0.5f) * TileSize + 40.0f};
		}

		void Frame()
		{
			++frame;
			totalTime += FrameTime;
			player->position = PlayerAt(frame);
			pickups.Update(UpdateContext{FrameTime, totalTime});
		}

		bench::SeededRandom seed;
		bench::SimulatorBenchLevel base;
		PickupSimulator& pickups{base.collection->GetPickupSimulator()};
		EntityDefinition playerType;
		EntityDefinition oreType;
		Entity* player = nullptr;
		int64_t frame = 0;
		double totalTime = 0.0;
	};

	void Run(benchmark::State& state, int32_t count)
	{
		PickupLevel level(count);
		level.Frame();
		if (level.pickups.distanceMap.empty())
			state.SkipWithError("the pull found no candidates");
		for (auto _ : state)
			level.Frame();
	}

	// One update with 100 ores waiting for the pull. Goal: within 1.5 times
	// the update with 10, since all candidates share one search of the
	// distance map and each adds only the choice of its next tile.
	void PullCandidates100(benchmark::State& state)
	{
		Run(state, 100);
	}
	void PullCandidates10(benchmark::State& state)
	{
		Run(state, 10);
	}
	BENCHMARK(PullCandidates100)->Name("PickupSimulatorUpdate/100/ours")->Unit(benchmark::kMicrosecond);
	BENCHMARK(PullCandidates10)->Name("PickupSimulatorUpdate/100/candidates10<=1.5")->Unit(benchmark::kMicrosecond);
}
