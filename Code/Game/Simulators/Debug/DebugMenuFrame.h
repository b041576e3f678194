#pragma once

#include "Common/Engine/Debug/DebugMenu.h"

#include <memory>
#include <string>

namespace vek
{
	// The frame the testers' progression menus share: the title across the
	// top of the last view less a tenth of its width on every side, the "X"
	// that closes the menu in its top-right corner, and the content box
	// under them.
	struct DebugMenuFrame
	{
		static constexpr float TitleHeight = 50.0f;

		// Adds the title and the close button to the menu.
		DebugMenuFrame(DebugMenu& menu, const std::string& title);

		// The content box: below the title, inside the margins.
		fpRect content;
		// A setting of the rectangle, anchor (0 centre, 1 n, 2 ne, 3 e, 7 w,
		// 8 nw) and stretch (1 left, 2 top, 4 right, 8 bottom edge), in the
		// parent; without frame the outline is transparent, else the item
		// kind's own.
		static DebugMenu::ItemSettings Place(const fpRect& rect, std::int32_t alignment, std::int32_t resizeFlags,
			const std::shared_ptr<MenuItem>& parent = nullptr, bool frame = true);
	};
}
