#include "Game/Simulators/Debug/ResourcesDebugMenu.h"

#include "Game/State/ResourceInventory.h"

#include <string>
#include <vector>

namespace vek
{
	namespace
	{
		std::vector<std::string> Entries(const ResourceInventory& inventory)
		{
			std::vector<std::string> entries;
			for (const ResourceSlot& slot : inventory.slots)
				if (slot.count > 0)
					entries.push_back(slot.name.ToStdString() + " " + std::to_string(slot.count));
			return entries;
		}
	}

	ResourcesDebugMenu::ResourcesDebugMenu(MenuComponents& components, ResourceInventory& inventory)
		: DebugListMenu(components, Entries(inventory), "Resources"), inventory(inventory)
	{}
}
