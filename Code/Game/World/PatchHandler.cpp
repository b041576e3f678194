/*
 * Keeps patchsets in one map by name; a patch lookup first runs the load, then searches the cached
 * patchset.
 */
#include "Game/World/PatchHandler.h"

#include "Common/Shared/Log.h"

#include <unordered_map>

namespace vek
{
	namespace
	{
		// An entry exists from the start of a load; it stays empty when the load
		// fails.
		std::unordered_map<std::string, std::shared_ptr<Patchset>>& Cache()
		{
			static std::unordered_map<std::string, std::shared_ptr<Patchset>> cache;
			return cache;
		}
	}

	namespace PatchHandler
	{
		std::shared_ptr<Patchset> LoadPatchset(const std::string& patchsetName)
		{
			// Indexing inserts a null pointer for a new name, and the reference survives
			// rehashing, so the slot can be filled after the load.
			std::shared_ptr<Patchset>& entry = Cache()[patchsetName];
			if (entry)
			{
				VEK_LOG_INFO("Patchset already loaded: " << patchsetName);
				return entry;
			}
			entry = Patchset::Load("Patchsets/" + patchsetName + ".le");
			return entry;
		}

		const Patchset::Patch* GetPatch(const std::string& patchsetName, const std::string& patchName)
		{
			// The returned pointer can be dropped because the cache's own share keeps the patch
			// alive after this returns.
			LoadPatchset(patchsetName);
			const auto cached = Cache().find(patchsetName);
			if (cached == Cache().end() || !cached->second)
				return nullptr;
			const auto& patches = cached->second->patches;
			const auto patch = patches.find(patchName);
			return patch != patches.end() ? &patch->second : nullptr;
		}

		void Clear() { Cache().clear(); }
	}
}
