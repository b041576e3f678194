#pragma once

#include "Common/EntitySystem/IEntityComponent.h"

#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vek
{
	class Entity;
	class EntitySystem;
	class ComponentList;

	// Lists are always held through these; copying one adds a holder.
	using ComponentListHandle = boost::intrusive_ptr<ComponentList>;

	// The result of a multi-entity query: (id, component) pairs in the order
	// they were added, walked by an iterator that hides the entities waiting
	// for removal. Queries run many times a frame, so lists come from a
	// program-wide pool and go back to it; their entry storage is kept. The
	// pool, the lists and their counts belong to the simulation thread and
	// take no lock.
	class ComponentList
	{
	public:
		struct Entry
		{
			EntityId id = 0;
			// Of the query's type (Entity for lists of entity records).
			IEntityComponent* component = nullptr;

			template<class T>
			T& Get() const
			{
				return *static_cast<T*>(component);
			}
		};

		class Iterator
		{
		public:
			using iterator_category = std::forward_iterator_tag;
			using value_type = Entry;
			using difference_type = std::ptrdiff_t;
			using pointer = const Entry*;
			using reference = const Entry&;

			Iterator(const Entry* current, const ComponentList* list);

			reference operator*() const { return *current_; }
			pointer operator->() const { return current_; }
			Iterator& operator++()
			{
				++current_;
				SkipExcluded();
				return *this;
			}
			bool operator==(const Iterator& other) const { return current_ == other.current_; }

			// Steps past every entry whose id waits in the system's removal queue.
			void SkipExcluded();

		private:
			const Entry* current_;
			const ComponentList* list_;
		};

		std::vector<Entry> entries;
		// Whose removal queue the iterator consults; set by every query.
		EntitySystem* system = nullptr;
		// The number of handles holding the list, the pool's own included.
		int32_t refCount = 0;

		// A list without entries: the last one of the pool (its entries'
		// storage kept, its system left as it was), or a new one.
		static void Acquire(ComponentListHandle& out);
		// The last holder gives the list back to the pool; any other holder
		// only lets go of it. The handle is empty afterwards.
		static void Release(ComponentListHandle& handle);
		// target = source; when target was the list's last holder, the list
		// goes back to the pool instead of being freed.
		static void Assign(ComponentListHandle& target, const ComponentListHandle& source);

		// The components of type T of the entities of a list of entity
		// records that have T, in the source's order. Entities waiting for
		// removal drop out. Defined in EntitySystem.h.
		template<class T>
		static ComponentListHandle Filter(const ComponentListHandle& source);

		// Room for count entries. Storage that has to grow at least doubles:
		// pooled lists serve queries whose size creeps up an entity at a time,
		// and growing each to the exact count would reallocate at every step.
		void ReserveEntries(std::size_t count)
		{
			if (count > entries.capacity())
				entries.reserve(std::max(count, 2 * entries.capacity()));
		}

		Iterator begin() const;
		Iterator end() const;
		Iterator End() const { return end(); }
		// The number of entries, hidden ones included.
		std::size_t Size() const { return entries.size(); }
	};

	void intrusive_ptr_add_ref(ComponentList* list);
	void intrusive_ptr_release(ComponentList* list);

	// The free lists, for tests and the pool's own checks.
	namespace ComponentListPool
	{
		std::size_t Size();
		// Whether a list is among the free ones.
		bool Contains(const ComponentList* list);
		// Every free list is held by the pool alone and listed once.
		bool CheckConsistency(std::string* failure = nullptr);
	}
}
