#pragma once

#include "Common/Engine/Debug/DebugMenu.h"

#include <memory>

namespace vek
{
	class MenuComponents;
	class ResourceInventory;

	// The testers' list of every resource of the table; each button adds one
	// unit of its resource to the player's bag (as much as the bag takes).
	class ResourcesDebugMenu : public DebugMenu
	{
	public:
		ResourcesDebugMenu(MenuComponents& components, ResourceInventory& inventory);
		~ResourcesDebugMenu() override;

		ResourceInventory& inventory;
		std::shared_ptr<DebugList> resourceList;
	};
}
