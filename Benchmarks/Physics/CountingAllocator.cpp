#include "Physics/CountingAllocator.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Kept in a file of its own so that no caller sees the pair inlined.
namespace
{
	std::atomic<int64_t> allocations{0};
	thread_local int64_t threadAllocations = 0;
}

void* operator new(std::size_t size)
{
	allocations.fetch_add(1, std::memory_order_relaxed);
	++threadAllocations;
	if (void* p = std::malloc(size == 0 ? 1 : size))
		return p;
	throw std::bad_alloc();
}

// The non-throwing form (temporary buffers of the standard algorithms) is
// counted too, and must come from the same heap the deletes below free into.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
	allocations.fetch_add(1, std::memory_order_relaxed);
	++threadAllocations;
	return std::malloc(size == 0 ? 1 : size);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

int64_t vek::bench::AllocationCount() { return allocations.load(std::memory_order_relaxed); }

int64_t vek::bench::ThreadAllocationCount() { return threadAllocations; }
