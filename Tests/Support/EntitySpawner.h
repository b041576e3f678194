#pragma once

#include "Common/EntitySystem/EntitySystem.h"
#include "Common/Shared/Event.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vek::test
{
	// Makes and removes entities in the order the level's spawner does, for
	// tests without a level: the next id (or a given one), the components, the
	// spawner's Entity fields with spawnState 1, the added events, then
	// spawnState 3.
	class EntitySpawner
	{
	public:
		explicit EntitySpawner(EntitySystem& system) : system_(system) {}

		// One more than lastId, 1 after 0xFFFFFFFF; stored back in lastId.
		EntityId NextId();

		// id 0 takes NextId(). Explicit bounds set explicitBounds.
		Entity& Spawn(const EntityDefinition& definition, fpVector2 position = {}, EntityId id = 0,
			const fpRect* explicitBounds = nullptr);
		// removalCause, then EntitySystem::RemoveEntity.
		void Remove(EntityId id, int32_t cause = 1);

	private:
		EntitySystem& system_;
	};

	// Listens to the added and removed events of every component type and
	// keeps what fired, in order. onRemoved, when set, runs inside each
	// removed event after it is recorded.
	class RecordingEntityListener
	{
	public:
		struct Record
		{
			bool added;
			int32_t type;
			const IEntityComponent* component;
		};

		explicit RecordingEntityListener(EntitySystem& system);

		std::vector<Record> records;
		std::function<void(int32_t type, IEntityComponent& component)> onRemoved;

		// The types of the records of one kind, in order.
		std::vector<int32_t> Types(bool added) const;

	private:
		std::vector<EventConnection> connections_;
	};
}
