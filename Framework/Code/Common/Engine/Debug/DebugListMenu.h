#pragma once

#include "Common/Engine/Debug/DebugMenu.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vek
{
	// A debug menu that lets a developer pick one string of a list: a title
	// line, a scrolling column of one button per entry and a close button. It
	// stays open after a pick; the close button, "menu_cancel" or its owner
	// close it.
	class DebugListMenu : public DebugMenu
	{
	public:
		// Laid out over the last view: the list fills it less a margin of a
		// tenth of its width on every side and the title's height, each entry
		// 50 high. The owner sets the callbacks afterwards.
		DebugListMenu(MenuComponents& components, const std::vector<std::string>& entries, const std::string& title);
		~DebugListMenu() override;

		// Activating an entry calls onSelect with its text, then onSelectIndex
		// with its index; either may be left empty.
		std::function<void(const std::string& entry)> onSelect;
		std::function<void(std::int32_t index)> onSelectIndex;
		// In list order.
		std::vector<std::shared_ptr<DebugButton>> entryButtons;

	private:
		void ActivateEntry(std::int32_t index, const std::string& entry);
	};
}
