/*
 * Makes and removes entities directly through an EntitySystem and logs the component events that
 * follow. Spawn fills in the Entity between CreateComponents and FireComponentsAdded, so added
 * handlers already see its position, explicit bounds and spawnState 1. The listener connects to
 * every slot on construction, with handlers that hold its address.
 */
#include "Support/EntitySpawner.h"

#include "Common/EntitySystem/EntityDefinition.h"

namespace vek::test
{
	EntityId EntitySpawner::NextId()
	{
		// Wraps to 1, not 0, because Spawn reads id 0 as a request for the next id.
		system_.lastId = system_.lastId == 0xFFFFFFFFu ? 1u : system_.lastId + 1;
		return system_.lastId;
	}

	Entity& EntitySpawner::Spawn(
		const EntityDefinition& definition, fpVector2 position, EntityId id, const fpRect* explicitBounds)
	{
		Entity& entity = *system_.CreateComponents(id != 0 ? id : NextId(), definition);
		entity.position = position;
		if (explicitBounds)
		{
			entity.bounds = *explicitBounds;
			entity.explicitBounds = true;
		}
		entity.spawnState = 1;
		system_.FireComponentsAdded(entity);
		entity.spawnState = 3;
		return entity;
	}

	void EntitySpawner::Remove(EntityId id, int32_t cause)
	{
		// Set before RemoveEntity, so that removed handlers can read the cause.
		if (Entity* entity = system_.GetComponent<Entity>(id))
			entity->removalCause = cause;
		system_.RemoveEntity(id);
	}

	RecordingEntityListener::RecordingEntityListener(EntitySystem& system)
	{
		for (int32_t type = 0; type < system.GetSlotCount(); ++type)
		{
			ComponentTypeSlot& slot = system.GetSlot(type);
			connections_.push_back(slot.added.Connect([this, type](IEntityComponent& component) {
				records.push_back({true, type, &component});
			}));
			connections_.push_back(slot.removed.Connect([this, type](IEntityComponent& component) {
				// Recorded first, so onRemoved finds its own event last in records.
				records.push_back({false, type, &component});
				if (onRemoved)
					onRemoved(type, component);
			}));
		}
	}

	std::vector<int32_t> RecordingEntityListener::Types(bool added) const
	{
		std::vector<int32_t> types;
		for (const Record& record : records)
			if (record.added == added)
				types.push_back(record.type);
		return types;
	}
}
