#include "Common/EntitySystem/ComponentList.h"

#include "Common/EntitySystem/EntitySystem.h"

#include <algorithm>
#include <cassert>

#if defined(__SANITIZE_ADDRESS__)
#define VEK_POISON_POOLED_LISTS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEK_POISON_POOLED_LISTS 1
#endif
#endif
#ifdef VEK_POISON_POOLED_LISTS
#include <sanitizer/asan_interface.h>
#endif

namespace vek
{
	namespace
	{
		// A list in the pool belongs to no query. Under AddressSanitizer its
		// entries' storage is poisoned while it waits there, so that a walk
		// over a list whose last handle has let go of it (a range-for over the
		// list of a temporary handle) is reported where it reads, and not only
		// once a later query refills the list under the walk.
		void SetPooled(ComponentList& list, [[maybe_unused]] bool pooled)
		{
#ifdef VEK_POISON_POOLED_LISTS
			if (list.entries.capacity() == 0)
				return;
			const void* storage = list.entries.data();
			const std::size_t bytes = list.entries.capacity() * sizeof(ComponentList::Entry);
			if (pooled)
				ASAN_POISON_MEMORY_REGION(storage, bytes);
			else
				ASAN_UNPOISON_MEMORY_REGION(storage, bytes);
#else
			(void)list;
#endif
		}

		// Set when the pool goes at program end: lists let go of after that
		// are freed, not pooled.
		bool poolClosed = false;

		struct Pool
		{
			~Pool()
			{
				poolClosed = true;
				for (const ComponentListHandle& list : lists)
					SetPooled(*list, false);
				lists.clear();
			}
			std::vector<ComponentListHandle> lists;
		};

		// Freed only at program end.
		std::vector<ComponentListHandle>& GetPool()
		{
			static Pool pool;
			return pool.lists;
		}

		void GiveBack(ComponentListHandle&& list)
		{
			// A list given back after the pool went (by the destructor of an
			// object that outlives it) is freed as its handle lets go.
			if (poolClosed)
			{
				const ComponentListHandle last = std::move(list);
				return;
			}
			SetPooled(*list, true);
			GetPool().push_back(std::move(list));
		}
	}

	void intrusive_ptr_add_ref(ComponentList* list) { ++list->refCount; }

	// A list whose last handle goes out of scope goes back to the pool with
	// its entries' storage, as Release would give it back: the queries of a
	// frame hold their lists in handles that simply end, and freeing them
	// would make every frame allocate them again.
	void intrusive_ptr_release(ComponentList* list)
	{
		if (--list->refCount != 0)
			return;
		if (poolClosed)
		{
			delete list;
			return;
		}
		GiveBack(ComponentListHandle(list));
	}

	ComponentList::Iterator::Iterator(const Entry* current, const ComponentList* list)
		: current_(current), list_(list)
	{
		SkipExcluded();
	}

	void ComponentList::Iterator::SkipExcluded()
	{
		const Entry* end = list_->entries.data() + list_->entries.size();
		if (list_->system == nullptr)
			return;
		while (current_ != end)
		{
			if (!list_->system->IsQueuedForRemoval(current_->id))
				return;
			++current_;
		}
	}

	ComponentList::Iterator ComponentList::begin() const { return Iterator(entries.data(), this); }

	ComponentList::Iterator ComponentList::end() const { return Iterator(entries.data() + entries.size(), this); }

	void ComponentList::Acquire(ComponentListHandle& out)
	{
		std::vector<ComponentListHandle>& pool = GetPool();
		if (pool.empty())
		{
			out = ComponentListHandle(new ComponentList());
			return;
		}
		// Off the pool before it reaches out: a list that out held alone goes
		// back to the pool as out lets go of it, which must not meet a back
		// element still being moved from.
		ComponentListHandle list = std::move(pool.back());
		pool.pop_back();
		SetPooled(*list, false);
		list->entries.clear();
		out = std::move(list);
	}

	void ComponentList::Release(ComponentListHandle& handle)
	{
		assert(handle && "releasing an empty list handle");
		if (handle->refCount == 1)
			GiveBack(std::move(handle));
		else
			handle.reset();
	}

	void ComponentList::Assign(ComponentListHandle& target, const ComponentListHandle& source)
	{
		// Assigning a list to its own handle changes nothing (and must not
		// pool the list the handle still holds).
		if (target == source)
			return;
		if (target && target->refCount == 1)
		{
			ComponentListHandle old = std::move(target);
			target = source;
			GiveBack(std::move(old));
			return;
		}
		target = source;
	}

	namespace ComponentListPool
	{
		std::size_t Size() { return GetPool().size(); }

		bool Contains(const ComponentList* list)
		{
			const std::vector<ComponentListHandle>& pool = GetPool();
			return std::any_of(pool.begin(), pool.end(), [&](const ComponentListHandle& h) { return h.get() == list; });
		}

		bool CheckConsistency(std::string* failure)
		{
			const std::vector<ComponentListHandle>& pool = GetPool();
			for (std::size_t i = 0; i < pool.size(); ++i)
			{
				const char* problem = nullptr;
				if (!pool[i])
					problem = "an empty handle";
				else if (pool[i]->refCount != 1)
					problem = "a list that another handle still holds";
				else if (std::count(pool.begin(), pool.end(), pool[i]) != 1)
					problem = "a list twice";
				if (problem)
				{
					if (failure)
						*failure = "the free lists hold " + std::string(problem) + " at " + std::to_string(i);
					return false;
				}
			}
			return true;
		}
	}
}
