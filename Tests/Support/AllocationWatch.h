#pragma once

#include <cstddef>

namespace vek::test
{
	// Watches the sizes and the number of heap allocations, for tests that a
	// reader refuses a size field before it allocates what the field claims,
	// and that a warm frame allocates nothing. Only the sanitizer
	// builds can watch (their allocator reports every allocation to a hook);
	// elsewhere Available() is false and Largest() and Count() stay 0.
	class AllocationWatch
	{
	public:
		static bool Available();

		// Starts watching, from every thread; one watch at a time.
		AllocationWatch();
		~AllocationWatch();
		AllocationWatch(const AllocationWatch&) = delete;
		AllocationWatch& operator=(const AllocationWatch&) = delete;

		// The largest single allocation since the watch began.
		std::size_t Largest() const;

		// The number of allocations since the watch began, on every thread.
		std::size_t Count() const;
	};
}
