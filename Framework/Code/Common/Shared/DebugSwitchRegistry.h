#pragma once

#include "Common/Shared/DebugSwitchKey.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vek
{
	// True in a build with the debug tools (the CMake option VEK_DEBUG_TOOLS,
	// on in Debug). Without them a declaration builds its key and drops it, as
	// everywhere else; with them the owners' registrations below are kept.
	bool DebugToolsBuilt();

	// An owner's switch byte held under its key for as long as the owner lives,
	// so the testers' switch list can reach it by "group/name". Without the
	// debug tools it keeps nothing. Registering and dropping may happen on any
	// thread (a game is built on the load job's worker); the byte itself is
	// set only on the main thread, where its owner reads it.
	class DebugSwitchRegistration
	{
	public:
		DebugSwitchRegistration(const DebugSwitchKey& key, std::uint8_t& byte);
		DebugSwitchRegistration(const DebugSwitchKey& key, bool& flag);
		~DebugSwitchRegistration();
		DebugSwitchRegistration(const DebugSwitchRegistration&) = delete;
		DebugSwitchRegistration& operator=(const DebugSwitchRegistration&) = delete;

	private:
		// 0: nothing registered.
		std::uint64_t id_ = 0;
	};

	namespace DebugSwitchRegistry
	{
		// "group/name" of every registered switch, sorted, each once (two
		// owners of one key, say the game leaving and the game coming, list it
		// once).
		std::vector<std::string> ListNames();

		// Sets a one-shot switch or flips a toggle; the owner registered last
		// under the name gets it. False when nothing is registered under it.
		bool Trigger(std::string_view groupAndName);
	}
}
