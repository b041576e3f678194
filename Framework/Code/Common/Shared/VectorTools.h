#pragma once

#include <algorithm>
#include <vector>

namespace vek
{
	// Erases the first element that points at the object, keeping the order of
	// the others; true when one was found. For vectors of shared pointers of
	// either kind (boost or std), which own what they point at: a later
	// duplicate stays, so each removal gives up one reference.
	template <class SharedPtr, class T>
	bool RemoveSharedPtrFromVector(std::vector<SharedPtr>& items, const T* object)
	{
		const auto found = std::find_if(
			items.begin(), items.end(), [object](const SharedPtr& item) { return item.get() == object; });
		if (found == items.end())
			return false;
		items.erase(found);
		return true;
	}
}
