/*
 * Keeps a process-wide list of live debug switches, so that a switch inside its owner can be set
 * by its "group/name" text. Constructing a registration adds an entry with a raw pointer to the
 * owner's byte or bool, and destroying it removes that entry by id. Listing and triggering read
 * the same list, and one mutex guards every access.
 */
#include "Common/Shared/DebugSwitchRegistry.h"

#include <algorithm>
#include <mutex>

// Set on this one file by the build (Framework/CMakeLists.txt), so that
// turning the tools on or off recompiles nothing else.
#ifndef VEK_DEBUG_TOOLS
#define VEK_DEBUG_TOOLS 0
#endif

namespace vek
{
	namespace
	{
		struct Entry
		{
			std::uint64_t id;
			std::string name;  // "group/name"
			bool oneShot;
			// Exactly one of byte and flag is non-null; Trigger tests byte to choose which to
			// write.
			std::uint8_t* byte;
			bool* flag;
		};

		struct Registry
		{
			std::mutex mutex;
			std::vector<Entry> entries;
			// Starts at 1 because id 0 marks a registration that stored nothing.
			std::uint64_t nextId = 1;
		};

		// Never destroyed: owners that are statics themselves may drop their
		// registration after every other static is gone.
		Registry& GetRegistry()
		{
			static Registry* registry = new Registry;
			return *registry;
		}

		std::uint64_t Register(const DebugSwitchKey& key, std::uint8_t* byte, bool* flag)
		{
			if (!DebugToolsBuilt())
				return 0;
			Registry& registry = GetRegistry();
			const std::lock_guard lock(registry.mutex);
			const std::uint64_t id = registry.nextId++;
			registry.entries.push_back(Entry{id, key.group + "/" + key.name, key.IsOneShot(), byte, flag});
			return id;
		}
	}

	bool DebugToolsBuilt() { return VEK_DEBUG_TOOLS != 0; }

	DebugSwitchRegistration::DebugSwitchRegistration(const DebugSwitchKey& key, std::uint8_t& byte)
		: id_(Register(key, &byte, nullptr))
	{
	}

	DebugSwitchRegistration::DebugSwitchRegistration(const DebugSwitchKey& key, bool& flag)
		: id_(Register(key, nullptr, &flag))
	{
	}

	DebugSwitchRegistration::~DebugSwitchRegistration()
	{
		if (id_ == 0)
			return;
		Registry& registry = GetRegistry();
		const std::lock_guard lock(registry.mutex);
		// Matched by id, not name, so another owner of the same key keeps its entry.
		std::erase_if(registry.entries, [this](const Entry& entry) { return entry.id == id_; });
	}

	std::vector<std::string> DebugSwitchRegistry::ListNames()
	{
		Registry& registry = GetRegistry();
		std::vector<std::string> names;
		{
			const std::lock_guard lock(registry.mutex);
			for (const Entry& entry : registry.entries)
				names.push_back(entry.name);
		}
		std::sort(names.begin(), names.end());
		// unique drops only neighbouring duplicates, hence the sort first.
		names.erase(std::unique(names.begin(), names.end()), names.end());
		return names;
	}

	bool DebugSwitchRegistry::Trigger(std::string_view groupAndName)
	{
		Registry& registry = GetRegistry();
		const std::lock_guard lock(registry.mutex);
		const auto found = std::find_if(registry.entries.rbegin(), registry.entries.rend(),
			[groupAndName](const Entry& entry) { return entry.name == groupAndName; });
		if (found == registry.entries.rend())
			return false;
		// A toggle turns any nonzero byte, say 5, into 0, and 0 into 1. The write stays under the
		// lock, so a registration being destroyed on another thread waits until it is done.
		if (found->byte)
			*found->byte = found->oneShot ? 1 : (*found->byte == 0 ? 1 : 0);
		else
			*found->flag = found->oneShot || !*found->flag;
		return true;
	}
}
