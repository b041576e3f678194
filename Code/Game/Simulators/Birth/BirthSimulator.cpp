/*
 * Spawns and kills the running level's entities and keeps the simulation clock. The spawn helpers
 * go through CreateEntity, which finds the definition by name and hands over to
 * CreateFromDefinition for the id, the components and the placement. A helper then sets up
 * components and calls FinishSpawn, which announces the entity; SpawnPickup finishes first and
 * sets the velocity afterwards. Entities and the id counter live in the level state's entity
 * system, so code that replaces or restores that state affects every later spawn.
 */
#include "Game/Simulators/Birth/BirthSimulator.h"

#include "Common/Engine/UpdateContext.h"
#include "Common/EntitySystem/EntityDefinition.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Common/Shared/Log.h"
#include "Common/Shared/MathTools.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/DirectionMode.h"
#include "Game/Entities/CombineComponent.h"
#include "Game/Entities/EffectComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/PickupComponent.h"
#include "Game/Entities/RigidCharacterComponent.h"
#include "Game/Entities/TextComponent.h"
#include "Game/Simulators/RigidCharacter/RigidCharacterSimulator.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/EntitySimulator.h"

#include <cmath>

namespace vek
{
	BirthSimulator::BirthSimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		// Declared for a debug front end; nothing in the game turns them on.
		const DebugSwitchKey spawnEntity(DebugSwitchKey::OneShot, "spawnEntity", "game debug");
		const DebugSwitchKey killAll(DebugSwitchKey::OneShot, "killAll", "game debug");
		const DebugSwitchKey spawners(DebugSwitchKey::Toggle, "spawners", "game debug");
		(void)spawnEntity;
		(void)killAll;
		(void)spawners;
		ConnectSpawners();
	}

	void BirthSimulator::Update(const UpdateContext& step)
	{
		// Keeps the clock as it was before the step: at 2.0 with a step of 0.5 the pair becomes
		// 2.0 and 2.5.
		previousTime = time;
		time += step.timeStep;
		UpdateSpawners(step.timeStep);
	}

	Entity* BirthSimulator::CreateEntity(mapped_const_string_ref type, const fpVector2& position,
		const fpVector2& direction, EntityId id, const fpRect& area)
	{
		const EntityDefinition* definition = DefinitionTable<EntityDefinition>::Instance().Find(type);
		if (!definition)
		{
			VEK_LOG_WARNING("Tried to spawn missing entity type: " << type.c_str());
			return nullptr;
		}
		return CreateFromDefinition(*definition, position, direction, id, area);
	}

	Entity* BirthSimulator::CreateFromDefinition(const EntityDefinition& definition, const fpVector2& position,
		fpVector2 direction, EntityId id, const fpRect& area)
	{
		// Compares the squared length, which needs no root; 0.001 here allows the length itself to
		// be off by about 0.0005. A bad direction is only reported: (1, 1) gives 2, logs the
		// warning and is used unchanged.
		const float lengthSquared =
			static_cast<float>(double(direction.x) * direction.x + double(direction.y) * direction.y);
		if (std::fabs(lengthSquared - 1.0f) >= 0.001f)
			VEK_LOG_WARNING("Entity direction is not normalized");

		EntitySystem& system = world.levelState.entitySystem;
		// A given id leaves the counter alone, which is why LoadEntities restores lastId itself.
		if (id == 0)
		{
			system.lastId = system.lastId + 1;
			// The counter can wrap round to 0, which as an argument means "take the next id", so
			// it is skipped.
			if (system.lastId == 0)
				system.lastId = 1;
			id = system.lastId;
		}
		Entity* entity = system.CreateComponents(id, definition);
		if (!entity)
			return nullptr;

		// Rounding comes before the placement so that the bounds and the stored direction agree.
		// The result is not normalized again: (0.7, 0.7) becomes (1, 1).
		if (const PhysicsComponent* physics = entity->GetComponentIfPresent<PhysicsComponent>();
			physics && physics->definition && physics->definition->roundDirection)
			direction = {MathTools::Round(direction.x), MathTools::Round(direction.y)};

		const Placement placement = ComputePlacement(definition, position, direction, area);
		entity->position = placement.position;
		entity->bounds = placement.bounds;
		entity->direction = direction;
		entity->directionMode = placement.directionMode;
		entity->explicitBounds = placement.explicitBounds;
		// LoadEntities overwrites this with 2 before it calls FinishSpawn.
		entity->spawnState = 1;
		return entity;
	}

	void BirthSimulator::FinishSpawn(Entity& entity)
	{
		// The events must fire before the state changes, or listeners could no longer tell a
		// created entity from a restored one.
		world.levelState.entitySystem.FireComponentsAdded(entity);
		entity.spawnState = 3;
		if (entity.definition && entity.definition->alwaysUpdate)
			collection.GetEntitySimulator().SetAlwaysUpdate(entity, true);
	}

	Entity* BirthSimulator::SpawnEntity(mapped_const_string_ref type, const fpVector2& position,
		const fpVector2& direction)
	{
		Entity* entity = CreateEntity(type, position, direction);
		if (entity)
			FinishSpawn(*entity);
		return entity;
	}

	Entity* BirthSimulator::SpawnPickup(mapped_const_string_ref type, const fpVector2& position,
		const fpVector2& velocityDirection)
	{
		// The entity is already finished here, so "added" listeners run before the velocity below
		// is set.
		Entity* entity = SpawnEntity(type, position, {1.0f, 0.0f});
		if (!entity)
			return nullptr;
		const PickupComponent* pickup = entity->GetComponentIfPresent<PickupComponent>();
		if (!pickup)
		{
			VEK_LOG_WARNING("Pickup " << type.c_str() << " is missing pickup component.");
			return entity;
		}
		const float orbVelocity = pickup->definition ? pickup->definition->orbVelocity : 0.0f;
		// With an orbVelocity of 300 the speed lies between 200 and 400. Under 100 it can come out
		// negative, and the pickup then flies against the given direction.
		const float speed = GetRandom().NextRange(orbVelocity - 100.0f, orbVelocity + 100.0f);
		if (PhysicsComponent* physics = pickup->GetSiblingComponent<PhysicsComponent>())
			physics->motion.velocity = {velocityDirection.x * speed, velocityDirection.y * speed};
		return entity;
	}

	Entity* BirthSimulator::SpawnText(mapped_const_string_ref type, const fpVector2& position, const char* text)
	{
		Entity* entity = CreateEntity(type, position, {1.0f, 0.0f});
		if (!entity)
			return nullptr;
		// Set between the two phases so that "added" listeners already find the text; a null text
		// is stored as an empty one.
		if (TextComponent* component = entity->GetComponentIfPresent<TextComponent>())
			component->text = text ? text : "";
		else
			VEK_LOG_WARNING("Text " << type.c_str() << " is missing text component.");
		FinishSpawn(*entity);
		return entity;
	}

	Entity* BirthSimulator::SpawnInArea(mapped_const_string_ref type, const fpRect& area)
	{
		// Bounds are relative to the position, so the corner goes into the position only: the area
		// (240, 120, 360, 240) gives position (240, 120) and bounds (0, 0, 360, 240).
		Entity* entity = CreateEntity(type, {area.x, area.y}, {1.0f, 0.0f}, 0, {0.0f, 0.0f, area.width, area.height});
		if (!entity)
			return nullptr;
		if (CombineComponent* combine = entity->GetComponentIfPresent<CombineComponent>())
		{
			combine->boundsShape = true;
			combine->overridesTileFlags = true;
		}
		FinishSpawn(*entity);
		return entity;
	}

	Entity* BirthSimulator::SpawnReplacement(mapped_const_string_ref type, Entity& source, const fpVector2& position,
		bool copyRigidCharacter)
	{
		Entity* entity = CreateEntity(type, position, source.direction);
		if (!entity)
			return nullptr;
		if (copyRigidCharacter)
		{
			const RigidCharacterComponent* from = source.GetComponentIfPresent<RigidCharacterComponent>();
			RigidCharacterComponent* to = entity->GetComponentIfPresent<RigidCharacterComponent>();
			// The look is copied only when both entities have the component and the source's
			// definition names a file; otherwise the replacement keeps its own.
			if (from && to && from->definition && !from->definition->file.empty())
				collection.GetRigidCharacterSimulator().SetupCharacter(*to, *from->definition, from->definition->file);
		}
		if (EffectComponent* effect = entity->GetComponentIfPresent<EffectComponent>())
		{
			if (source.directionMode == static_cast<int32_t>(DirectionMode::Flip))
				effect->flip = true;
			// An effect without a body would stand still off screen and never end.
			if (!entity->HasComponent<PhysicsComponent>())
				collection.GetEntitySimulator().SetAlwaysUpdate(*entity, true);
		}
		FinishSpawn(*entity);
		return entity;
	}

	void BirthSimulator::KillEntity(EntityId id)
	{
		EntitySystem& system = world.levelState.entitySystem;
		Entity* entity = system.GetComponent<Entity>(id);
		if (!entity)
			return;
		// Set before the removal so that whatever handles it can read the cause.
		entity->removalCause = 2;
		system.RemoveEntity(id);
	}

	fpRect BirthSimulator::ComputeBounds(const EntityDefinition& definition, const fpVector2& position,
		const fpVector2& direction)
	{
		// The empty area leaves the bounds to the definition. Nothing is created, and the
		// direction is not rounded as CreateFromDefinition does for roundDirection types.
		return ComputePlacement(definition, position, direction, fpRect{}).bounds;
	}

	Random& BirthSimulator::GetRandom()
	{
		// Asked for on each call, so a global generator set up later is picked up.
		Random* random = GetGlobalRandom();
		return random ? *random : ownRandom_;
	}
}
