/*
 * Builds a debug switch's key, moving both strings into it without another copy.
 */
#include "Common/Shared/DebugSwitchKey.h"

#include <utility>

namespace vek
{
	DebugSwitchKey::DebugSwitchKey(std::int32_t flagValue_, std::string name_, std::string group_)
		: flagValue(flagValue_), name(std::move(name_)), group(std::move(group_))
	{
	}
}
