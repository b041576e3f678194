#pragma once

#include "Common/Engine/Debug/DebugListMenu.h"

namespace vek
{
	class MenuComponents;
	class PlayerSimulator;
	class PlayerUpgrades;

	// The testers' list of the player's owned upgrades, each with its tier.
	// So far it only lists them; picking an entry changes nothing.
	class UpgradesDebugMenu : public DebugListMenu
	{
	public:
		UpgradesDebugMenu(MenuComponents& components, PlayerUpgrades& upgrades, PlayerSimulator& player);

		PlayerUpgrades& upgrades;
		PlayerSimulator& player;
	};
}
