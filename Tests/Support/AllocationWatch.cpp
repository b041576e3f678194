#include "Support/AllocationWatch.h"

#include <atomic>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VEK_ALLOCATION_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VEK_ALLOCATION_HOOKS 1
#endif
#endif

#ifdef VEK_ALLOCATION_HOOKS
// The sanitizer runtime's hook registration; gcc ships no header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
	void (*free_hook)(const volatile void*));
#endif

namespace vek::test
{
	namespace
	{
		std::atomic<bool> watching{false};
		std::atomic<std::size_t> largest{0};
		std::atomic<std::size_t> count{0};

#ifdef VEK_ALLOCATION_HOOKS
		// Called inside every allocation of every thread: atomics only.
		void OnAllocation(const volatile void*, std::size_t size)
		{
			if (!watching.load(std::memory_order_relaxed))
				return;
			count.fetch_add(1, std::memory_order_relaxed);
			std::size_t seen = largest.load(std::memory_order_relaxed);
			while (size > seen && !largest.compare_exchange_weak(seen, size, std::memory_order_relaxed))
			{
			}
		}

		void OnFree(const volatile void*) {}

		// Hooks cannot be taken out again, so they are put in once and the flag
		// decides whether they record.
		bool InstallHooks()
		{
			static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnAllocation, &OnFree) != 0;
			return installed;
		}
#else
		bool InstallHooks() { return false; }
#endif
	}

	bool AllocationWatch::Available() { return InstallHooks(); }

	AllocationWatch::AllocationWatch()
	{
		InstallHooks();
		largest.store(0);
		count.store(0);
		watching.store(true);
	}

	AllocationWatch::~AllocationWatch() { watching.store(false); }

	std::size_t AllocationWatch::Largest() const { return largest.load(); }

	std::size_t AllocationWatch::Count() const { return count.load(); }
}
