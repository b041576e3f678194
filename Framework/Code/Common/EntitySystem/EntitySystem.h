#pragma once

#include "Common/Containers/HashSetRH.h"
#include "Common/EntitySystem/ComponentList.h"
#include "Common/EntitySystem/ECTable.h"
#include "Common/EntitySystem/Entity.h"
#include "Common/EntitySystem/IECTable.h"
#include "Common/Shared/Event.h"

#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	class EntityDefinition;
	class InputArchive;
	class OutputArchive;
	class PropertyMap;

	// The table and the events of one component type. Destroyed removed
	// event first, then added, then the table with its components.
	struct ComponentTypeSlot
	{
		std::unique_ptr<IECTable> table;
		// Fired with each component when its entity is announced...
		Event<IEntityComponent&> added;
		// ...and when its entity is removed.
		Event<IEntityComponent&> removed;
	};

	// Every component of every entity of one level, a table per type. The
	// level's spawner creates an entity in steps (CreateComponents, its own
	// Entity fields, FireComponentsAdded) and removes it (RemoveEntity);
	// components stay in their tables, hidden from lookups, until the next
	// FlushRemovedEntities. Simulation thread only; no lock.
	class EntitySystem
	{
	public:
		// Needs ECComponentType::FinalizeRegistration to have run.
		EntitySystem();
		// Frees the removal queue, then the slots from the highest type
		// index down, so the entity records go last.
		~EntitySystem();
		EntitySystem(const EntitySystem&) = delete;
		EntitySystem& operator=(const EntitySystem&) = delete;

		// The last id the spawner handed out; it counts on from here.
		uint32_t lastId = 0;

		// Adds the components of a new entity in the definition's order,
		// announcing none of them, and sets keepAlive to every type but the
		// entity record. The id must be neither in use nor queued for removal.
		Entity* CreateComponents(EntityId id, const EntityDefinition& definition);
		// Fires each component's added event in the definition's order, the
		// entity record's first. entity is this system's own record of it.
		void FireComponentsAdded(Entity& entity);
		// Fires the removed events in reverse order, the entity record's last,
		// and queues the id; a listener's removals queue behind it. An unknown
		// or already queued id does nothing. A listed component that is
		// missing is logged as ERROR and skipped.
		void RemoveEntity(EntityId id);
		// Erases the queued entities' components in queue order, each entity's
		// in reverse definition order; fires nothing.
		void FlushRemovedEntities();
		// Hands the properties to each of the entity's components, by type index.
		void ApplyProperties(Entity& entity, const PropertyMap& properties);

		// The "ECSD" block: the saveKind byte and an "ECTa" section, with its
		// size and type name, for each type that has data among the entities.
		void Save(const std::vector<Entity*>& entities, uint8_t saveKind, OutputArchive& out);
		// Fills the components of existing entities from an "ECSD" block. A
		// type name that is not registered is logged as WARNING and skipped by
		// its size. Malformed data throws InputArchive::CorruptData; a failed
		// component read throws std::runtime_error (see IECTable::Load).
		void Load(InputArchive& in);

		int32_t GetSlotCount() const { return static_cast<int32_t>(slots_.size()); }
		ComponentTypeSlot& GetSlot(int32_t index) { return *slots_.at(index); }
		template<class T>
		ComponentTypeSlot& GetSlot()
		{
			assert(T::ComponentTypeIndex >= 0 && "component type not registered");
			return *slots_[T::ComponentTypeIndex];
		}

		template<class T>
		ECTable<T>& GetTable()
		{
			ComponentTypeSlot& slot = GetSlot<T>();
			assert(slot.table && "slot without a table");
			return static_cast<ECTable<T>&>(*slot.table);
		}

		// The component of the entity, or null when there is none or the
		// entity is queued for removal.
		template<class T>
		T* GetComponent(EntityId id)
		{
			if (IsQueuedForRemoval(id))
				return nullptr;
			return GetTable<T>().FindComponent(id);
		}

		// Every component of type T, in table order; entities queued for
		// removal are in the list and hidden by its iterator.
		template<class T>
		ComponentListHandle GetAll()
		{
			ComponentListHandle list;
			ComponentList::Acquire(list);
			list->system = this;
			auto& components = GetTable<T>().GetComponents();
			list->ReserveEntries(components.size());
			for (auto& [id, component] : components)
				list->entries.push_back({id, &component});
			return list;
		}

		// Room in every table that holds a component for a quarter as many
		// again, and at least a few: what a level adds while it plays (a
		// roost's flock, a crystal's copies) then takes no new nodes. For
		// the end of a load, which nothing times.
		void ReserveRoom();

		const std::vector<EntityId>& GetRemovalQueue() const { return removalQueue_; }
		bool IsQueuedForRemoval(EntityId id) const;

		// Every entity record is filed under its id and knows this system; every
		// other component has its entity, whose mask has the component's type;
		// every queued id has an entity and is queued once.
		bool CheckConsistency(std::string* failure = nullptr) const;

	private:
		std::vector<std::unique_ptr<ComponentTypeSlot>> slots_;
		std::vector<EntityId> removalQueue_;
		// The queue's ids, for the lookup every GetComponent makes: a search
		// of the queue made removing a whole level's entities take time
		// growing with the square of their number.
		HashSetRH<EntityId> queued_;
		// Save's lists of the entities of each type, kept for their room.
		std::vector<std::vector<EntityId>> holders_;
	};

	template<class T>
	T* Entity::GetComponentIfPresent() const
	{
		if (!components.Test(T::ComponentTypeIndex))
			return nullptr;
		return system->GetComponent<T>(id);
	}

	template<class T>
	ComponentListHandle ComponentList::Filter(const ComponentListHandle& source)
	{
		assert(source && "filtering an empty list handle");
		ComponentListHandle list;
		Acquire(list);
		list->system = source->system;
		for (const Entry& entry : source->entries)
		{
			const Entity& entity = entry.Get<Entity>();
			if (!entity.components.Test(T::ComponentTypeIndex))
				continue;
			if (T* component = entity.system->GetComponent<T>(entity.id))
				list->entries.push_back({entry.id, component});
		}
		return list;
	}
}
