/*
 * Measures what one frame of player input and movement costs, and whether that cost grows with the
 * number of other bodies in the level. The constructor of the level builds the floor, the rocks
 * and one player, and puts the player alone in the update list. Run plays some frames untimed and
 * then times the same frame function. Each frame writes the input actions, lets the player
 * simulator read them, may run the player's own update, and ends with both movement passes. The
 * physics simulator is not called from the frame, so the frame sets the ground contact itself.
 */
#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Input/InputHandler.h"
#include "Common/Input/UserInput.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/AttackComponentDefinition.h"
#include "Game/Definitions/CollisionType.h"
#include "Game/Definitions/HealthComponentDefinition.h"
#include "Game/Definitions/MovementComponentDefinition.h"
#include "Game/Definitions/PhysicsComponentDefinition.h"
#include "Game/Definitions/PlayerMovementComponentDefinition.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Entities/HealthComponent.h"
#include "Game/Entities/MovementComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PlayerComponent.h"
#include "Game/Entities/PlayerMovementComponent.h"
#include "Game/Simulators/Movement/MovementSimulator.h"
#include "Game/Simulators/Player/PlayerSimulator.h"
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
	constexpr int32_t TilesWide = 200;
	constexpr int32_t TilesHigh = 20;

	// A long floor with the player walking to and fro and jumping now and
	// then among resting bodies: one step of the player's input handling and
	// the movement's two passes over the player. The resting bodies are what
	// the two sizes differ in; the player's step should not notice them.
	struct PlayerLevel
	{
		// A copy's references and component pointers would still lead into the source level, so
		// copying is ruled out.
		PlayerLevel(const PlayerLevel&) = delete;
		PlayerLevel& operator=(const PlayerLevel&) = delete;

		explicit PlayerLevel(int32_t others)
			: base(TilesWide, TilesHigh, 1500.0f,
				  [](ByteGrid& tiles) {
					  tiles.Resize({TilesWide, TilesHigh});
					  // Marks the bottom row alone: with 200 by 20 tiles these are cells 3800 to
					  // 3999.
					  for (int32_t x = 0; x < TilesWide; ++x)
						  tiles.GetCells()[std::size_t(x) + std::size_t(TilesHigh - 1) * std::size_t(TilesWide)] = 0x01;
				  }),
			  world(base.world), collection(base.collection)
		{
			bench::LoadBenchQuests();
			// Has to exist before EnableUpdate and Frame, which both write through this pointer.
			world->persistent = std::make_shared<Persistent>();
			LevelState& level = world->levelState;
			EntitySystem& entities = level.entitySystem;

			auto rock = std::make_shared<PhysicsComponentDefinition>();
			rock->collisionType = CollisionType::Actor;
			rock->collideWith = CollisionType::Hard;
			rock->bounds = {-30.0f, -60.0f, 60.0f, 60.0f};
			rockType.name = InternString("bench_rock");
			rockType.components.Set(0);
			rockType.components.Set(PhysicsComponent::ComponentTypeIndex);
			rockType.records.push_back({PhysicsComponent::ComponentTypeIndex, rock});
			// The same stretch of floor is shared out whatever the count: 198 * 120 = 23760 units
			// give a step of 2376 for 10 rocks and 23.76 for 1,000. At the smaller step the 60
			// unit wide rocks overlap.
			const float spacing = (TilesWide - 2) * 120.0f / float(others);
			for (int32_t i = 0; i < others; ++i)
				Spawn(rockType, {120.0f + spacing * (float(i) + 0.5f), (TilesHigh - 1) * 120.0f - 300.0f});

			auto body = std::make_shared<PhysicsComponentDefinition>();
			body->collisionType = CollisionType::Actor;
			body->collideWith = CollisionType::Hard;
			body->bounds = {-20.0f, -80.0f, 40.0f, 80.0f};
			body->sweepTest = true;
			auto walker = std::make_shared<MovementComponentDefinition>();
			walker->walkAcceleration = 2000.0f;
			walker->walkSpeed = 200.0f;
			walker->maxRunSpeed = 400.0f;
			walker->runSpeedDeceleration = 300.0f;
			walker->jumpSpeed = 600.0f;
			walker->checkOnGround = true;
			auto tuning = std::make_shared<PlayerMovementComponentDefinition>();
			tuning->highJumpCap = 250.0f;
			tuning->jumpForgivenessTime = 0.1f;
			playerType.name = InternString("bench_player");
			playerType.components.Set(0);
			// The player component comes without a definition, so its record carries just the type
			// index.
			const std::vector<ComponentRecord> records{{PhysicsComponent::ComponentTypeIndex, body},
				{MovementComponent::ComponentTypeIndex, walker}, {PlayerMovementComponent::ComponentTypeIndex, tuning},
				{AttackComponent::ComponentTypeIndex, std::make_shared<AttackComponentDefinition>()},
				{HealthComponent::ComponentTypeIndex, std::make_shared<HealthComponentDefinition>()},
				{PlayerComponent::ComponentTypeIndex, nullptr}};
			// The component set and the record list are filled together so that they name the same
			// components.
			for (const ComponentRecord& record : records)
			{
				playerType.components.Set(record.type);
				playerType.records.push_back(record);
			}
			// The bounds end at the entity's position, so y = 19 * 120 = 2280 puts the feet on the
			// top edge of the floor row.
			Entity& player = Spawn(playerType, {12000.0f, (TilesHigh - 1) * 120.0f});
			movement = player.GetComponentIfPresent<MovementComponent>();
			playerMovement = player.GetComponentIfPresent<PlayerMovementComponent>();
			movement->onGround = true;
			level.updateList = entities.GetAll<Entity>();
			// Only the player moves: the update list holds it alone.
			level.updateList->entries.clear();
			level.updateList->entries.push_back({player.id, &player});
		}

		// Position and bounds are set before FireComponentsAdded, so whatever reacts to it finds
		// the entity in its place. An entity without a physics component keeps the bounds it was
		// created with.
		Entity& Spawn(const EntityDefinition& type, const fpVector2& position)
		{
			EntitySystem& entities = world->levelState.entitySystem;
			Entity& entity = *entities.CreateComponents(++entities.lastId, type);
			entity.position = position;
			if (const PhysicsComponent* physics = entity.GetComponentIfPresent<PhysicsComponent>())
				entity.bounds = physics->definition->bounds;
			entity.spawnState = 1;
			entities.FireComponentsAdded(entity);
			entity.spawnState = 3;
			return entity;
		}

		// The player update joins the step, with the steam pack burning (its
		// diesel kept topped up so that it never runs dry).
		void EnableUpdate()
		{
			withUpdate = true;
			world->persistent->upgrades.tiers[InternString("steampack")] = 1;
			world->persistent->water = 1000.0f;
		}

		void Frame()
		{
			++frame;
			totalTime += FrameTime;
			// The direction changes every 120 frames, or two seconds: right up to frame 119, left
			// from 120 to 239, then right again.
			InputHandler::FindOrAddAction(input, (frame / 120) % 2 == 0 ? "move_right" : "move_left").flags =
				ActionDown | ActionDigital;
			// A jump press comes every 1.5 seconds, first on frame 90.
			if (frame % 90 == 0)
				InputHandler::FindOrAddAction(input, "jump").flags = ActionDown | ActionPressed | ActionDigital;
			collection->GetPlayerSimulator().HandleInput(input);
			// The input frame is closed after HandleInput, so the simulator reads the press first.
			InputHandler::EndFrame(input);
			movement->onGround = true;
			const UpdateContext time{FrameTime, totalTime};
			if (withUpdate)
			{
				collection->GetPlayerSimulator().Update(time);
				// Set after the player update and before the movement passes, so these see the
				// input held and the steam full whatever the update left there.
				playerMovement->steampackInput = true;
				world->persistent->steam = 1.0f;
			}
			MovementSimulator& movements = collection->GetMovementSimulator();
			movements.Update(time);
			movements.PostPhysicsUpdate(time);
		}

		bench::SeededRandom seed;
		bench::SimulatorBenchLevel base;
		// Both references bind to members of base, which therefore has to be declared before them.
		std::unique_ptr<GameWorld>& world;
		std::unique_ptr<SimulatorCollection>& collection;
		EntityDefinition rockType;
		EntityDefinition playerType;
		MovementComponent* movement = nullptr;
		PlayerMovementComponent* playerMovement = nullptr;
		bool withUpdate = false;
		UserInput input;
		int64_t frame = 0;
		double totalTime = 0.0;
	};

	void Run(benchmark::State& state, int32_t others, bool withUpdate = false)
	{
		PlayerLevel level(others);
		if (withUpdate)
			level.EnableUpdate();
		// Five seconds of play take in both walking directions and the jumps on frames 90, 180 and
		// 270 before timing starts.
		for (int i = 0; i < 300; ++i)
			level.Frame();
		for (auto _ : state)
			level.Frame();
	}

	// The step in a level of 1,000 entities should take at most 1.2 times
	// the step in one of 10.
	void PlayerStepCrowded(benchmark::State& state)
	{
		// The count is of rocks; the player comes on top.
		Run(state, 1000);
	}
	void PlayerStepSparse(benchmark::State& state)
	{
		Run(state, 10);
	}
	BENCHMARK(PlayerStepCrowded)->Name("PlayerInputStep/1000/ours")->Unit(benchmark::kMicrosecond);
	// The name keeps the 1000 of its partner although 10 rocks are used, and ends in the allowed
	// ratio.
	BENCHMARK(PlayerStepSparse)->Name("PlayerInputStep/1000/entities10<=1.2")->Unit(benchmark::kMicrosecond);

	// The same with the player's per-frame update and the steam pack step.
	void PlayerUpdateCrowded(benchmark::State& state)
	{
		Run(state, 1000, true);
	}
	void PlayerUpdateSparse(benchmark::State& state)
	{
		Run(state, 10, true);
	}
	BENCHMARK(PlayerUpdateCrowded)->Name("PlayerUpdateStep/1000/ours")->Unit(benchmark::kMicrosecond);
	BENCHMARK(PlayerUpdateSparse)->Name("PlayerUpdateStep/1000/entities10<=1.2")->Unit(benchmark::kMicrosecond);
}
