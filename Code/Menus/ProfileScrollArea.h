#pragma once

#include "Common/UserInterface/ScrollArea.h"

namespace vek
{
	// The scrolling list of the profile menu; so far a plain scroll area.
	class ProfileScrollArea : public ScrollArea
	{
	public:
		using ScrollArea::ScrollArea;
	};
}
