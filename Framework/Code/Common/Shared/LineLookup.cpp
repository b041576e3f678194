#include "Common/Shared/LineLookup.h"

#include <atomic>

namespace vek
{
	namespace
	{
		// Atomic because texts may be formatted on the worker while the main
		// thread installs the lookup.
		std::atomic<const ILineLookup*> installedLookup{nullptr};
	}

	void SetLineLookup(const ILineLookup* lookup) { installedLookup.store(lookup, std::memory_order_release); }

	const ILineLookup* GetLineLookup() { return installedLookup.load(std::memory_order_acquire); }
}
