#pragma once

#include "Game/World/Patchset.h"

#include <memory>
#include <string>

namespace vek
{
	// The one way to the patchsets: each is read from "Patchsets/" + name + ".le"
	// the first time it is named and kept in a cache by name until Clear, so a
	// file is read once however many patches of however many levels come from it.
	//
	// The cache is program-wide and has no lock: loads run inside the game
	// build, one build at a time, and Clear runs only while no build does.
	namespace PatchHandler
	{
		// The cached patchset, read now when it is not cached. Never null: a
		// failed read leaves by the exception of Patchset::Load, and the next
		// request tries the file again.
		std::shared_ptr<Patchset> LoadPatchset(const std::string& patchsetName);

		// The named patch of the named patchset (read as LoadPatchset reads it),
		// or null when the patchset holds no such patch. Valid while the
		// patchset stays cached.
		const Patchset::Patch* GetPatch(const std::string& patchsetName, const std::string& patchName);

		// Empties the cache. Patchsets held elsewhere live on; patch pointers into
		// the others become invalid.
		void Clear();
	}
}
