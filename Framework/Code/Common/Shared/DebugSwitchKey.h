#pragma once

#include <cstdint>
#include <string>

namespace vek
{
	// The key of a debug switch: a program-wide bool, owned by the code that
	// reads it, which starts off. Building the key is the whole declaration;
	// only in a build with the debug tools does an owner also register its
	// byte under the key (DebugSwitchRegistry.h), so that the testers' switch
	// list reaches it by name. Otherwise a switch changes only where code sets
	// its bool.
	struct DebugSwitchKey
	{
		// A one-shot switch is an action: its reader turns it off again as it
		// acts. A toggle acts for as long as it is on.
		static constexpr std::int32_t Toggle = 0;
		static constexpr std::int32_t OneShot = 1;

		DebugSwitchKey(std::int32_t flagValue, std::string name, std::string group);

		bool IsOneShot() const { return flagValue == OneShot; }

		std::int32_t flagValue;
		// Unique within its group.
		std::string name;
		// The group a debug menu would list it under ("system", "perf", ...).
		std::string group;
	};
}
