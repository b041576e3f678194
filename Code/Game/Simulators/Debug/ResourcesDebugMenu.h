#pragma once

#include "Common/Engine/Debug/DebugListMenu.h"

namespace vek
{
	class MenuComponents;
	class ResourceInventory;

	// The testers' list of the player's bag, one entry per filled slot with
	// its count. So far it only lists them; picking an entry changes nothing.
	class ResourcesDebugMenu : public DebugListMenu
	{
	public:
		ResourcesDebugMenu(MenuComponents& components, ResourceInventory& inventory);

		ResourceInventory& inventory;
	};
}
