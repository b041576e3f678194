/*
 * Fills one scrolling list with a button per resource definition, and each press adds one unit
 * straight to the inventory without refreshing the menu.
 */
#include "Game/Simulators/Debug/ResourcesDebugMenu.h"

#include "Common/Shared/Data/DefinitionTable.h"
#include "Game/Definitions/ResourceDefinition.h"
#include "Game/Simulators/Debug/DebugMenuFrame.h"
#include "Game/State/ResourceInventory.h"

namespace vek
{
	ResourcesDebugMenu::ResourcesDebugMenu(MenuComponents& components, ResourceInventory& inventory)
		: DebugMenu(components), inventory(inventory)
	{
		const DebugMenuFrame frame(*this, "Resources");
		const fpRect& box = frame.content;
		resourceList = AddList(DebugMenuFrame::Place(box, 0, 15));
		const float width = box.width;
		float y = 0.0f;
		for (const ResourceDefinition& resource : DefinitionTable<ResourceDefinition>::Instance())
		{
			const mapped_const_string_ref name = resource.name;
			// The name is captured by value because the loop is over when the button is pressed;
			// this-> is needed because the constructor's parameter hides the member.
			AddButton(DebugMenuFrame::Place({100.0f, y, width - 100.0f, 50.0f}, 7, 4, resourceList, false),
				name.ToStdString(), 7, [this, name] { this->inventory.Add(name, 1); });
			y += 50.0f;
		}
	}

	ResourcesDebugMenu::~ResourcesDebugMenu() = default;
}
