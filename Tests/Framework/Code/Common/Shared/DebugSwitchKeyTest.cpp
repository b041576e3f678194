/*
 * Builds keys from a flag, a name and a group and checks that all three come back unchanged and
 * that IsOneShot follows the flag alone, even when name and group are empty.
 */
#include "Common/Shared/DebugSwitchKey.h"

#include <gtest/gtest.h>

namespace vek
{
	TEST(DebugSwitchKey, KeepsFlagNameAndGroup)
	{
		struct Case
		{
			std::int32_t flagValue;
			const char* name;
			const char* group;
			bool oneShot;
		};
		const Case cases[] = {
			{DebugSwitchKey::Toggle, "slowMo", "system", false},
			{DebugSwitchKey::OneShot, "step", "system", true},
			{DebugSwitchKey::Toggle, "vbpool", "perf", false},
			{DebugSwitchKey::OneShot, "", "", true},
		};
		for (const Case& c : cases)
		{
			const DebugSwitchKey key(c.flagValue, c.name, c.group);
			EXPECT_EQ(key.flagValue, c.flagValue) << c.name;
			EXPECT_EQ(key.name, c.name);
			EXPECT_EQ(key.group, c.group);
			EXPECT_EQ(key.IsOneShot(), c.oneShot) << c.name;
		}
	}
}
