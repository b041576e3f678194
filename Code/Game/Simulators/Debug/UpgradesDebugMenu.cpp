#include "Game/Simulators/Debug/UpgradesDebugMenu.h"

#include "Game/State/PlayerUpgrades.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		std::vector<std::string> Entries(const PlayerUpgrades& upgrades)
		{
			std::vector<std::string> entries;
			for (const auto& [name, tier] : upgrades.tiers)
				entries.push_back(name.ToStdString() + " " + std::to_string(tier));
			// The table's order changes with its size; testers read a sorted list.
			std::sort(entries.begin(), entries.end());
			return entries;
		}
	}

	UpgradesDebugMenu::UpgradesDebugMenu(MenuComponents& components, PlayerUpgrades& upgrades, PlayerSimulator& player)
		: DebugListMenu(components, Entries(upgrades), "Upgrades"), upgrades(upgrades), player(player)
	{}
}
