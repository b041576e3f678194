#pragma once

#include "Common/Shared/Mutex.h"

#include <boost/pool/pool.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace vek
{
	// A thread-safe pool of fixed-size chunks: one per object size, shared by
	// every pooled class of that size. Blocks grow as the Boost pool grows them:
	// the first holds the initial count given at creation, each later one twice
	// the one before.
	class ObjectPool
	{
	public:
		ObjectPool(std::uint32_t chunkSize, std::uint32_t initialCount);
		ObjectPool(const ObjectPool&) = delete;
		ObjectPool& operator=(const ObjectPool&) = delete;

		// A chunk from the free list, or from a new block when the list is empty;
		// null when the system has no memory.
		void* Allocate();
		// Gives the chunk back; a null pointer is ignored.
		void Free(void* chunk);
		// Frees every block whose chunks are all free.
		void ReleaseMemory();
		// Makes sure at least count chunks are free, growing a block if need be,
		// so that the next count allocations take nothing from the heap.
		void Reserve(std::uint32_t count);

		// Chunks handed out and not yet freed.
		std::uint32_t GetLiveCount();
		std::uint32_t GetChunkSize() const { return chunkSize_; }
		std::uint32_t GetInitialCount() const { return initialCount_; }

	private:
		Mutex lock_;
		std::uint32_t chunkSize_;
		std::uint32_t initialCount_;
		boost::pool<boost::default_user_allocator_new_delete> chunks_;  // guarded by lock_
		std::uint32_t live_ = 0;                                        // guarded by lock_
	};

	// The base of classes whose objects come from the object pool of their size
	// instead of the general heap. Allocation and freeing are safe on any
	// thread. Chunks are aligned for pointers and sizes, which covers every class
	// without an over-aligned member (no such class may derive from this).
	//
	// A class chooses the initial chunk count of its pool by declaring its own
	// operator new that calls AllocateFromPool, with the matching operator
	// delete that calls FreeToPool; otherwise DefaultInitialCount applies. Only the first allocation of a size creates its pool, so the
	// count of whichever class of that size allocates first holds.
	class PooledObjectThreadSafe
	{
	public:
		static constexpr std::uint32_t DefaultInitialCount = 32;

		static void* operator new(std::size_t size) { return AllocateFromPool(size, DefaultInitialCount); }
		static void operator delete(void* object, std::size_t size) { FreeToPool(object, size); }

		// The pool of the size, created with the count when the size is new.
		static ObjectPool* GetPool(std::uint32_t size, std::uint32_t initialCount);
		// The existing pool of the size; null when none was made.
		static ObjectPool* FindPool(std::uint32_t size);

		// A chunk of the size's pool; throws std::bad_alloc when there is no
		// memory, as operator new must.
		static void* AllocateFromPool(std::size_t size, std::uint32_t initialCount);
		// A null pointer is ignored.
		static void FreeToPool(void* object, std::size_t size);

		// Gives back every block whose chunks are all free, in every pool; the
		// pools stay registered. Called when a game ends.
		static void ReleaseMemory();

		// Room in every pool for a quarter as many chunks again as it has live,
		// at least MinimumRoom: called at the end of a level's load, off the
		// frame, so that a new peak of what the level spawns as it plays finds
		// its chunks without growing a block in a frame.
		static constexpr std::uint32_t MinimumRoom = 8;
		static void ReserveRoom();

		// The check at shutdown: destroys every pool with no live chunk. When all
		// were empty the registry goes too, silently, and the result is true;
		// otherwise the busy pools release their free blocks and stay (their
		// objects may yet be freed), WARNING "One or more object pools wasn't
		// empty." is logged once and the result is false. A later allocation
		// makes a new registry.
		static bool ShutdownCheck();

		// How many pools are registered.
		static std::size_t CountPools();
	};

	// Adds arrays to the pooled objects: each array byte size has a pool of its
	// own, created with ArrayInitialCount chunks, since arrays of one class
	// differ in length and each length is a size class.
	class PooledObjectArraysThreadSafe
	{
	public:
		static constexpr std::uint32_t ArrayInitialCount = 4;

		static void* operator new[](std::size_t size)
		{
			return PooledObjectThreadSafe::AllocateFromPool(size, ArrayInitialCount);
		}
		static void operator delete[](void* array, std::size_t size) { PooledObjectThreadSafe::FreeToPool(array, size); }
	};

	// A standard allocator over the object pools, for what a pooled class
	// cannot route through its own operator new: the block std::allocate_shared
	// makes for an object and its count, and the storage of containers that
	// come and go with short-lived objects. Each byte size asked for is a pool
	// of its own, made with InitialCount chunks; a growing vector visits a few
	// sizes and, once warm, takes nothing from the heap. Stateless: all
	// instances are equal.
	template<class T, std::uint32_t InitialCount = PooledObjectArraysThreadSafe::ArrayInitialCount>
	class PoolAllocator
	{
	public:
		using value_type = T;

		template<class U>
		struct rebind
		{
			using other = PoolAllocator<U, InitialCount>;
		};

		PoolAllocator() = default;
		template<class U>
		PoolAllocator(const PoolAllocator<U, InitialCount>&) noexcept
		{
		}

		T* allocate(std::size_t count)
		{
			static_assert(alignof(T) <= alignof(void*), "pool chunks are aligned for pointers only");
			return static_cast<T*>(PooledObjectThreadSafe::AllocateFromPool(count * sizeof(T), InitialCount));
		}
		void deallocate(T* pointer, std::size_t count) noexcept
		{
			PooledObjectThreadSafe::FreeToPool(pointer, count * sizeof(T));
		}

		template<class U>
		bool operator==(const PoolAllocator<U, InitialCount>&) const noexcept
		{
			return true;
		}
	};

	// A vector whose storage comes from the object pools.
	template<class T>
	using PooledVector = std::vector<T, PoolAllocator<T>>;

	// A shared object whose one block (object and count) comes from the object
	// pools, as a pooled class's own objects do; std::make_shared would take
	// it from the general heap, past the class's operator new.
	template<class T, class... Args>
	std::shared_ptr<T> MakePooledShared(Args&&... args)
	{
		return std::allocate_shared<T>(
			PoolAllocator<T, PooledObjectThreadSafe::DefaultInitialCount>(), std::forward<Args>(args)...);
	}
}
