/*
 * Runs real physics, and on request real movement, over a small in-memory level whose other listed
 * simulators are replaced by fakes. The constructor chooses a factory for each slot, fills in the
 * level state and only then builds the collection, which calls those factories. Tests then mark
 * solid tiles, define and spawn entities, and advance time with Step. The fakes belong to the
 * collection, and the fixture keeps plain pointers to them for inspection.
 */
#include "Support/TestLevelWorld.h"

#include "Common/Engine/CellSystem.h"
#include "Common/Engine/Debug/DebugDraw.h"
#include "Common/Engine/UpdateContext.h"
#include "Game/Entities/AttackComponent.h"
#include "Game/Simulators/World/CellSimulator.h"
#include "Game/World/Level/LevelTilemap.h"

namespace vek::test
{
	namespace
	{
		template<class Fake, class Base>
		SimulatorOverrides::Factory<Base> Slot(Fake*& last)
		{
			// The lambda holds a reference to the caller's pointer and fills it when the
			// collection is built, so the pointer is not usable before then and must outlive the
			// factory.
			return [&last](SimulatorCollection& collection, GameWorld& world) -> std::unique_ptr<Base> {
				auto fake = std::make_unique<Fake>(collection, world);
				last = fake.get();
				return fake;
			};
		}
	}

	bool LevelAttackSimulator::StartAttack(AttackComponent& component, mapped_const_string_ref weapon, EntityId target)
	{
		// Only records the request; returning true lets the caller carry on as if the attack had
		// begun.
		attacks.push_back({component.GetEntityId(), weapon.ToStdString(), target});
		return true;
	}

	TestLevelWorld::TestLevelWorld(int32_t widthInTiles, int32_t heightInTiles, bool physicalBounds, bool realMovement)
		: realMovement_(realMovement)
	{
		constants.gravity = {0.0f, 1000.0f};
		Constants::Current = &constants;
		CreateDebugDraw(nullptr, nullptr);
		levelDefinition.hasPhysicalBounds = physicalBounds;

		// A null factory selects the real simulator, as it does for movement below.
		fakes.overrides.physics = nullptr;
		fakes.overrides.birth = [this](SimulatorCollection& c, GameWorld& w) -> std::unique_ptr<BirthSimulator> {
			auto fake = std::make_unique<LevelBirthSimulator>(c, w, calls);
			birth = fake.get();
			return fake;
		};
		fakes.overrides.entity = Slot<LevelEntitySimulator, EntitySimulator>(entity);
		// The cell simulator files into the level's grid, which stays the
		// wide one made below rather than the level-sized one it builds.
		fakes.overrides.cell = [](SimulatorCollection& c, GameWorld& w) -> std::unique_ptr<CellSimulator> {
			// This copy also keeps the wide grid alive while the constructor replaces the level's
			// pointer.
			const std::shared_ptr<CellSystem> wide = w.levelState.cellSystem;
			auto cells = std::make_unique<CellSimulator>(c, w);
			w.levelState.cellSystem = wide;
			return cells;
		};
		fakes.overrides.visualEffect = Slot<LevelVisualEffectSimulator, VisualEffectSimulator>(visualEffect);
		fakes.overrides.attack = Slot<LevelAttackSimulator, AttackSimulator>(attack);
		fakes.overrides.behavior = Slot<LevelBehaviorSimulator, BehaviorSimulator>(behavior);
		fakes.overrides.effect = Slot<LevelEffectSimulator, EffectSimulator>(effect);
		fakes.overrides.health = Slot<LevelHealthSimulator, HealthSimulator>(health);
		fakes.overrides.collision = Slot<LevelCollisionSimulator, CollisionSimulator>(collision);
		if (realMovement)
			fakes.overrides.movement = nullptr;
		else
			fakes.overrides.movement = Slot<LevelMovementSimulator, MovementSimulator>(movement);

		world = std::make_unique<GameWorld>(system, fader);
		LevelState& level = world->levelState;
		auto layer = std::make_shared<TilemapLayer>();
		layer->width = widthInTiles;
		layer->height = heightInTiles;
		level.level.layers.push_back(layer);
		level.level.foregroundIndex = 0;
		level.level.definition = &levelDefinition;
		level.currentLevel = &levelDefinition;
		level.tileFlags.Resize({widthInTiles, heightInTiles});
		// A grid reaching a level's width beyond every edge, so that bodies
		// leaving a level without bounds are still filed.
		const float w = static_cast<float>(widthInTiles) * 120.0f;
		const float h = static_cast<float>(heightInTiles) * 120.0f;
		// For 10 by 5 tiles, w is 1200 and h is 600, so the grid starts at (-1200, -600), measures
		// 3600 by 1800 and ends at (2400, 1200).
		level.cellSystem = std::make_shared<CellSystem>(fpVector2{480.0f, 480.0f}, fpRect{-w, -h, 3.0f * w, 3.0f * h}, -1.0f);
		level.camera.visibleWorldRect = fpRect{0.0f, 0.0f, w, h};
		// Must come last: the factories run here, and the cell factory picks up the grid set
		// above.
		collection = std::make_unique<SimulatorCollection>(*world);
	}

	TestLevelWorld::~TestLevelWorld()
	{
		collection.reset();
		world.reset();
		DestroyDebugDraw();
		Constants::Current = nullptr;
	}

	void TestLevelWorld::SetSolid(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool solid)
	{
		// Both corners are inclusive and must lie inside the level, as nothing clips them. Cells
		// are stored row by row, so in a level 10 wide tile (3, 2) is index 23. Only bit 0x01
		// changes; other flags in the cell stay.
		ByteGrid& flags = Level().tileFlags;
		for (int32_t y = y0; y <= y1; ++y)
			for (int32_t x = x0; x <= x1; ++x)
			{
				uint8_t& cell = flags.GetCells()[std::size_t(x) + std::size_t(y) * std::size_t(flags.GetWidth())];
				cell = solid ? uint8_t(cell | 0x01) : uint8_t(cell & ~0x01);
			}
	}

	std::shared_ptr<PhysicsComponentDefinition> TestLevelWorld::Body(
		uint32_t category, uint32_t collideWith, const fpRect& bounds)
	{
		auto body = std::make_shared<PhysicsComponentDefinition>();
		body->collisionType = category;
		body->collideWith = collideWith;
		body->bounds = bounds;
		return body;
	}

	EntityDefinition& TestLevelWorld::Define(const std::string& name, std::vector<ComponentRecord> records)
	{
		// Each definition has its own allocation, so the returned reference stays good when later
		// ones are added.
		auto& definition = *definitions_.emplace_back(std::make_unique<EntityDefinition>());
		definition.name = InternString(name.c_str());
		definition.components.Set(0);
		for (ComponentRecord& record : records)
		{
			definition.components.Set(record.type);
			definition.records.push_back(std::move(record));
		}
		return definition;
	}

	Entity& TestLevelWorld::Spawn(const EntityDefinition& definition, const fpVector2& position,
		const fpVector2& direction)
	{
		EntitySystem& system = Entities();
		// The counter moves first, so a new entity's id is one above the last one given out.
		system.lastId = system.lastId + 1;
		Entity& spawned = *system.CreateComponents(system.lastId, definition);
		spawned.position = position;
		spawned.direction = direction;
		// Bounds and direction mode are copied before the added notification, so that simulators
		// reacting to it see the finished entity.
		if (const PhysicsComponent* physics = spawned.GetComponentIfPresent<PhysicsComponent>();
			physics && physics->definition)
		{
			spawned.bounds = physics->definition->bounds;
			spawned.directionMode = static_cast<int32_t>(physics->definition->directionMode);
		}
		// The state is 1 while the notification runs and becomes 3 only after it returns.
		spawned.spawnState = 1;
		system.FireComponentsAdded(spawned);
		spawned.spawnState = 3;
		return spawned;
	}

	void TestLevelWorld::Remove(EntityId id, int32_t cause)
	{
		// The cause is written first so it can be read during removal; an id without an entity
		// skips this step.
		if (Entity* removed = Entities().GetComponent<Entity>(id))
			removed->removalCause = cause;
		Entities().RemoveEntity(id);
	}

	PhysicsComponent& TestLevelWorld::PhysicsOf(const Entity& entity)
	{
		// The entity must have a physics component, since the pointer is dereferenced unchecked.
		return *entity.GetComponentIfPresent<PhysicsComponent>();
	}

	void TestLevelWorld::FillUpdateList()
	{
		Level().updateList = Entities().GetAll<Entity>();
	}

	void TestLevelWorld::Step(float dt)
	{
		// Rebuilding the list each step brings in entities spawned since the last one. Time is
		// added before the context is made, so two steps of 0.5 pass totals of 0.5 and 1.0.
		// Movement runs before physics, and its second pass needs the physics results.
		FillUpdateList();
		totalTime_ += dt;
		const UpdateContext time{dt, totalTime_};
		if (realMovement_)
			collection->GetMovementSimulator().Update(time);
		Physics().Update(time);
		if (realMovement_)
			collection->GetMovementSimulator().PostPhysicsUpdate(time);
	}
}
