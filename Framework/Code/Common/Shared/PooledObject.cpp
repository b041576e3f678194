#include "Common/Shared/PooledObject.h"

#include "Common/Shared/Log.h"

#include <algorithm>
#include <new>
#include <unordered_map>

namespace vek
{
	namespace
	{
		// Sizes to pools, made on first use and destroyed by the shutdown check
		// when every pool was empty.
		struct Registry
		{
			Registry() : pools(11) { pools.max_load_factor(1.0f); }
			std::unordered_map<std::uint32_t, ObjectPool*> pools;
		};

		// Guards the registry pointer, the map and the creation of pools. Never
		// destroyed before the pools are, so objects freed late still find it.
		Mutex& RegistryLock()
		{
			static Mutex lock;
			return lock;
		}

		Registry* registry = nullptr;  // guarded by RegistryLock()
	}

	ObjectPool::ObjectPool(std::uint32_t chunkSize, std::uint32_t initialCount)
		: chunkSize_(chunkSize), initialCount_(initialCount), chunks_(chunkSize, initialCount, 0)
	{
	}

	void* ObjectPool::Allocate()
	{
		Mutex::ScopedLock hold(lock_);
		void* chunk = chunks_.malloc();
		if (chunk != nullptr)
			++live_;
		return chunk;
	}

	void ObjectPool::Free(void* chunk)
	{
		if (chunk == nullptr)
			return;
		Mutex::ScopedLock hold(lock_);
		chunks_.free(chunk);
		--live_;
	}

	void ObjectPool::ReleaseMemory()
	{
		Mutex::ScopedLock hold(lock_);
		chunks_.release_memory();
	}

	void ObjectPool::Reserve(std::uint32_t count)
	{
		Mutex::ScopedLock hold(lock_);
		// Taking the chunks grows what blocks it must; handing them back leaves
		// them on the free list.
		std::vector<void*> taken;
		taken.reserve(count);
		for (std::uint32_t i = 0; i < count; ++i)
		{
			void* chunk = chunks_.malloc();
			if (chunk == nullptr)
				break;
			taken.push_back(chunk);
		}
		for (void* chunk : taken)
			chunks_.free(chunk);
	}

	std::uint32_t ObjectPool::GetLiveCount()
	{
		Mutex::ScopedLock hold(lock_);
		return live_;
	}

	ObjectPool* PooledObjectThreadSafe::GetPool(std::uint32_t size, std::uint32_t initialCount)
	{
		Mutex::ScopedLock hold(RegistryLock());
		if (registry == nullptr)
			registry = new Registry;
		ObjectPool*& pool = registry->pools[size];
		if (pool == nullptr)
			pool = new ObjectPool(size, initialCount == 0 ? 1 : initialCount);
		return pool;
	}

	ObjectPool* PooledObjectThreadSafe::FindPool(std::uint32_t size)
	{
		Mutex::ScopedLock hold(RegistryLock());
		if (registry == nullptr)
			return nullptr;
		const auto found = registry->pools.find(size);
		return found == registry->pools.end() ? nullptr : found->second;
	}

	void* PooledObjectThreadSafe::AllocateFromPool(std::size_t size, std::uint32_t initialCount)
	{
		if (size > UINT32_MAX)
			throw std::bad_alloc();
		void* chunk = GetPool(static_cast<std::uint32_t>(size), initialCount)->Allocate();
		if (chunk == nullptr)
			throw std::bad_alloc();
		return chunk;
	}

	void PooledObjectThreadSafe::FreeToPool(void* object, std::size_t size)
	{
		if (object == nullptr)
			return;
		// The size was allocated from, so its pool exists.
		FindPool(static_cast<std::uint32_t>(size))->Free(object);
	}

	void PooledObjectThreadSafe::ReleaseMemory()
	{
		Mutex::ScopedLock hold(RegistryLock());
		if (registry == nullptr)
			return;
		for (auto& entry : registry->pools)
			entry.second->ReleaseMemory();
	}

	void PooledObjectThreadSafe::ReserveRoom()
	{
		Mutex::ScopedLock hold(RegistryLock());
		if (registry == nullptr)
			return;
		for (auto& entry : registry->pools)
		{
			ObjectPool& pool = *entry.second;
			pool.Reserve(std::max(pool.GetLiveCount() / 4, MinimumRoom));
		}
	}

	bool PooledObjectThreadSafe::ShutdownCheck()
	{
		bool allEmpty = true;
		{
			Mutex::ScopedLock hold(RegistryLock());
			if (registry == nullptr)
				return true;
			for (auto it = registry->pools.begin(); it != registry->pools.end();)
			{
				ObjectPool* pool = it->second;
				if (pool->GetLiveCount() == 0)
				{
					delete pool;
					it = registry->pools.erase(it);
					continue;
				}
				pool->ReleaseMemory();
				allEmpty = false;
				++it;
			}
			if (allEmpty)
			{
				delete registry;
				registry = nullptr;
			}
		}
		// Logged outside the registry lock: a log sink may itself be pooled.
		if (!allEmpty)
			VEK_LOG_WARNING("One or more object pools wasn't empty.");
		return allEmpty;
	}

	std::size_t PooledObjectThreadSafe::CountPools()
	{
		Mutex::ScopedLock hold(RegistryLock());
		return registry == nullptr ? 0 : registry->pools.size();
	}
}
