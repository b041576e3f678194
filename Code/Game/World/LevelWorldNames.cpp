/*
 * Defines three accessors, each returning a reference to one constant whose construction C++ runs
 * once, even when threads race to it.
 */
#include "Game/World/LevelWorldNames.h"

namespace vek
{
	const LevelWorldNames& LevelWorldNames::Get()
	{
		static const LevelWorldNames names;
		return names;
	}

	const std::vector<iVector2>& TileNeighbourOffsets()
	{
		static const std::vector<iVector2> offsets = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
		return offsets;
	}

	const UpgradeDefinition::Tier& EmptyUpgradeTier()
	{
		static const UpgradeDefinition::Tier tier;
		return tier;
	}
}
