#pragma once

#include "Game/State/ArchiveNames.h"

#include "Common/Shared/StringPool.h"

#include <cstdint>
#include <vector>

namespace vek
{
	class InputArchive;
	class OutputArchive;

	// Which upgrades the player owns and at which tier, which blueprints were
	// found and which entries the menus mark as new. Upgrade kinds are the
	// UpgradeDefinition records, looked up by name.
	class PlayerUpgrades
	{
	public:
		// The owned tier of each upgrade (1 is the definition's first tier);
		// an upgrade taken back to tier 0 has no entry.
		NameIntMap tiers;
		// Upgrades the current level switches off; replaced at each level start
		// and not saved.
		std::vector<mapped_const_string_ref> suppressed;
		// The quest pointer was taken away: grants of it as a sub-upgrade are
		// skipped while this is set.
		bool questPointerRemoved = false;
		NameSet blueprints;
		// Upgrades and blueprints the menus show as new.
		NameSet newMarks;
		// The "CogCost" of the owned tier, summed over the entries that have a
		// definition; derived, not saved.
		int32_t cogsInUse = 0;

		// Sums cogsInUse anew. An entry whose tier lies outside its definition's
		// tiers (it can come from a save) adds nothing.
		void RecomputeCogsInUse();

		// The "Upgr" chunk: version 0, the tiers as a name-to-int map, the
		// blueprints, the quest-pointer flag, the new marks. Read throws
		// InputArchive::CorruptData; after it, entries above tier 0 whose
		// definition is gone are dropped without a message (the game's data
		// may have lost them since the save) and cogsInUse is summed.
		void Write(OutputArchive& out) const;
		void Read(InputArchive& in);
	};
}
