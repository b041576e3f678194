/*
 * Gathers the entities that one step simulates into a pooled list, then sorts it and drops
 * duplicates. The sources are the cells around the camera, two id lists in the level state, the
 * projectiles and the player, or simply every entity when the level definition asks for that.
 * SetAlwaysUpdate and ForceUpdate maintain the id lists; Update reads them and empties the forced
 * one. Positions and directions are also set here, with the physics body and the cell system kept
 * in step.
 */
#include "Game/Simulators/World/EntitySimulator.h"

#include "Common/Engine/CellSystem.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/DebugSwitchKey.h"
#include "Common/Shared/Log.h"
#include "Game/Core/GameWorld.h"
#include "Game/Definitions/Constants.h"
#include "Game/Definitions/LevelDefinition.h"
#include "Game/Entities/CellComponent.h"
#include "Game/Entities/CutsceneFreezeComponent.h"
#include "Game/Entities/PhysicsComponent.h"
#include "Game/Entities/ProjectileComponent.h"
#include "Game/Physics/PhysicalObject.h"
#include "Game/Simulators/SimulatorCollection.h"
#include "Game/Simulators/World/CellSimulator.h"

#include <algorithm>
#include <cmath>

namespace vek
{
	EntitySimulator::EntitySimulator(SimulatorCollection& collection, GameWorld& world)
		: collection(collection), world(world)
	{
		// Declared for a debug front end; nothing is attached to them.
		for (const char* name : {"showEntityTypes", "showEntityOrientation", "entityCounts", "entityActiveClasses"})
		{
			const DebugSwitchKey key(DebugSwitchKey::Toggle, name, "game debug");
			(void)key;
		}
		EntitySystem& system = world.levelState.entitySystem;
		connections_.push_back(system.GetSlot<CutsceneFreezeComponent>().added.Connect([](IEntityComponent& component) {
			// A freeze component without a definition counts as enabled, so scriptFlag becomes
			// true.
			auto& freeze = static_cast<CutsceneFreezeComponent&>(component);
			if (freeze.owner)
				freeze.owner->scriptFlag = freeze.definition ? freeze.definition->enable : true;
		}));
	}

	void EntitySimulator::Update()
	{
		LevelState& level = world.levelState;
		EntitySystem& system = level.entitySystem;

		ComponentListHandle list;
		ComponentList::Acquire(list);
		list->system = &system;
		// updateList names the new list while it is still being filled; presentedList keeps its
		// former list until the entries are sorted and unique.
		ComponentList::Assign(level.updateList, list);
		std::vector<ComponentList::Entry>& entries = list->entries;

		const LevelDefinition* definition = level.level.definition ? level.level.definition : level.currentLevel;
		if (definition && definition->globalAlwaysUpdate)
		{
			for (auto& [id, entity] : system.GetTable<Entity>().GetComponents())
				entries.push_back({id, &entity});
			// With every entity listed the ids add nothing. They are gone for later updates too,
			// even if one runs without the flag.
			level.alwaysUpdateIds.clear();
		}
		else
		{
			if (level.cellSystem)
			{
				const float m = Constants::Current ? Constants::Current->updateExtentOutsideScreen : 0.0f;
				// The view grows by m on all four sides, hence 2m on each size: with m = 200 a
				// view of (0, 0, 1920, 1080) queries (-200, -200, 2320, 1480).
				const fpRect& view = level.camera.visibleWorldRect;
				CellSimulator& cells = collection.GetCellSimulator();
				cells.entityResults.clear();
				if (cells.QueryEntities({view.x - m, view.y - m, view.width + 2.0f * m, view.height + 2.0f * m}))
					for (Entity* entity : cells.entityResults)
						entries.push_back({entity->id, entity});
			}

			std::vector<EntityId>& always = level.alwaysUpdateIds;
			// Walks backwards because dead ids are erased on the way: an erase shifts only the ids
			// behind it, which were already visited.
			for (std::size_t i = always.size(); i-- > 0;)
			{
				Entity* entity = system.GetComponent<Entity>(always[i]);
				if (!entity)
					always.erase(always.begin() + static_cast<std::ptrdiff_t>(i));
				else
					entries.push_back({entity->id, entity});
			}

			for (const EntityId id : level.forceUpdateIds)
				if (Entity* entity = system.GetComponent<Entity>(id))
					entries.push_back({id, entity});

			for (auto& [id, projectile] : system.GetTable<ProjectileComponent>().GetComponents())
				if (projectile.owner && !system.IsQueuedForRemoval(id))
					entries.push_back({id, projectile.owner});

			if (Entity* player = system.GetComponent<Entity>(level.playerId))
				entries.push_back({player->id, player});
		}
		// Cleared after both branches, so a forced id never outlives one update.
		level.forceUpdateIds.clear();

		// Equal ids are ordered by pointer so that identical entries end up side by side;
		// std::unique compares neighbours only. An entity both in view and forced is pushed twice:
		// ids 7, 3, 7 become 3, 7.
		std::sort(entries.begin(), entries.end(), [](const ComponentList::Entry& a, const ComponentList::Entry& b) {
			return a.id != b.id ? a.id < b.id : a.component < b.component;
		});
		entries.erase(std::unique(entries.begin(), entries.end(),
						  [](const ComponentList::Entry& a, const ComponentList::Entry& b) {
							  return a.id == b.id && a.component == b.component;
						  }),
			entries.end());

		ComponentList::Assign(level.presentedList, list);
	}

	void EntitySimulator::SetPosition(Entity& entity, const fpVector2& position)
	{
		if (position == entity.position)
			return;
		// The body writes the entity's position as it refiles itself.
		if (PhysicsComponent* physics = entity.GetComponentIfPresent<PhysicsComponent>();
			physics && physics->physicalObject)
			physics->physicalObject->SetPosition(position);
		else
			entity.position = position;
		// Done after either way of moving, so the cell system is told once the new position is
		// set.
		if (CellComponent* cell = entity.GetComponentIfPresent<CellComponent>();
			cell && world.levelState.cellSystem)
			world.levelState.cellSystem->UpdateObject(*cell);
	}

	void EntitySimulator::SetPositionById(EntityId id, const fpVector2& position)
	{
		Entity* entity = world.levelState.entitySystem.GetComponent<Entity>(id);
		if (!entity)
		{
			VEK_LOG_WARNING("Can't find entity to set position for with id=" << id);
			return;
		}
		SetPosition(*entity, position);
	}

	void EntitySimulator::SetDirection(Entity& entity, const fpVector2& direction)
	{
		const double lengthSquared = double(direction.x) * direction.x + double(direction.y) * direction.y;
		// The tolerance applies to the squared length: a length of 1.0004 gives about 1.0008 and
		// is stored unchanged.
		if (std::fabs(static_cast<float>(lengthSquared) - 1.0f) < 0.001f)
		{
			entity.direction = direction;
			return;
		}
		VEK_LOG_WARNING("Entity direction is not normalized; was=" << direction.x << ";" << direction.y);
		if (direction.x == 0.0f && direction.y == 0.0f)
			entity.direction = {1.0f, 0.0f};
		else
		{
			// (3, 4) has the squared length 25 and the length 5, and is stored as (0.6, 0.8).
			const float length = static_cast<float>(std::sqrt(lengthSquared));
			entity.direction = {direction.x / length, direction.y / length};
		}
	}

	void EntitySimulator::ForceUpdate(Entity& entity)
	{
		std::vector<EntityId>& ids = world.levelState.forceUpdateIds;
		// An id is kept once, however often a step forces the entity.
		if (std::find(ids.begin(), ids.end(), entity.id) == ids.end())
			ids.push_back(entity.id);
	}

	void EntitySimulator::SetAlwaysUpdate(Entity& entity, bool on)
	{
		std::vector<EntityId>& ids = world.levelState.alwaysUpdateIds;
		const auto found = std::find(ids.begin(), ids.end(), entity.id);
		if (on && found == ids.end())
			ids.push_back(entity.id);
		else if (!on && found != ids.end())
			ids.erase(found);
	}
}
