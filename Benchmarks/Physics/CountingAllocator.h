#pragma once

#include <cstdint>

namespace vek::bench
{
	// How many times the program's operator new has run so far. Linking this
	// file in replaces the global operator new and delete with counting ones.
	int64_t AllocationCount();
	// How many times it has run on the calling thread.
	int64_t ThreadAllocationCount();
}
